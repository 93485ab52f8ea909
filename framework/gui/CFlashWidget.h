#pragma once
// A widget that plays a movie through the framework's movie widget and can
// take its size from the movie.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

#include "framework/gui/CBaseWidget.h"

namespace Sexy {
class FlashWidget;
}

namespace kv::gui {

class CFlashWidget : public CBaseWidget {
public:
    // Loads the movie but keeps the initial size: only PlayFlash (..., true)
    // or Resize change it.
    CFlashWidget(const std::string& movie, const std::string& id, int layer);
    // Empty id, layer 0, no movie; then LoadTemplate for a template.
    explicit CFlashWidget(const CLoader::CTemplate* t);
    ~CFlashWidget() override;

    // Stores the name and has the movie loaded and played; with resize the
    // widget takes the movie's "width" x "height" (0 for a value that is not
    // a number, a missing movie included).
    void PlayFlash(const std::string& movie, bool resize);

    void Draw(Sexy::Graphics* g) override;
    // The movie advances one step per call, whatever the elapsed time.
    void Update(float dt) override;
    const std::string& GetTypeId() const override;
    // The movie is shown over (0, 0, width, height), truncated to integers.
    void Resize(float width, float height) override;
    // "flash" first (the movie's size), then the base attributes, so that
    // "width" and "height" win over the movie's size.
    void LoadTemplate(const CLoader::CTemplate& t) override;

    const std::string& GetMovie() const { return mMovie; }
    const Sexy::FlashWidget& GetFlash() const { return *mFlash; }

private:
    friend class boost::serialization::access;

    // For archive loading.
    CFlashWidget();

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & boost::serialization::base_object<CBaseWidget>(*this);
        ar & mMovie;
    }
    // The saved size wins over the movie's; the movie plays again.
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CBaseWidget>(*this);
        ar & mMovie;
        Resize(GetRect().mWidth, GetRect().mHeight);
        PlayFlash(mMovie, false);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    // Never null.
    boost::shared_ptr<Sexy::FlashWidget> mFlash;
    std::string mMovie;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CFlashWidget, "kv::gui::CFlashWidget")
