#pragma once
// A leaf widget showing one picture; the background, state picture and thumb
// of the composite widgets.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>

#include <string>

#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CImage.h"

namespace kv::gui {

// Created disabled, so that compositions pass clicks on to the widgets beneath
// or to the composite that owns the picture.
class CImageWidget : public CBaseWidget {
public:
    // The widget and the image's drawn size both become the image's size.
    CImageWidget(const std::string& imageId, const std::string& name, int layer);
    CImageWidget(const CImage& image, const std::string& name, int layer);
    explicit CImageWidget(const CLoader::CTemplate* t);

    // Neither changes the widget's size.
    void SetImage(const std::string& imageId);
    void SetImage(const CImage& image);
    CImage& GetImage() { return mImage; }
    const CImage& GetImage() const { return mImage; }

    void Draw(Sexy::Graphics* g) override;
    void Update(float dt) override;
    const std::string& GetTypeId() const override;
    // The image is drawn at the new size (truncated to whole pixels).
    void Resize(float width, float height) override;
    void LoadTemplate(const CLoader::CTemplate& t) override;

private:
    friend class boost::serialization::access;

    // For archive loading: as built from an empty image id.
    CImageWidget();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CBaseWidget>(*this);
        ar & mImage;
    }

    CImage mImage;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CImageWidget, "kv::gui::CImageWidget")
