#pragma once
// A particle that shows a text: the node draws it, white, in a named font
// into a picture of its own; the node's colour tints it.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

#include <boost/shared_ptr.hpp>

#include <string>

#include "framework/graphics/CParticleNode.h"

namespace Sexy {
class MemoryImage;
}

namespace kv::graphics {

class CTextParticleNode : public CParticleNode {
public:
    CTextParticleNode();
    CTextParticleNode(const std::string& text, const std::string& fontId);
    CTextParticleNode(const EmitterPtr& emitter, const std::string& text, const std::string& fontId,
                      bool eternal);
    ~CTextParticleNode() override;

    // Builds the picture once per node; nothing without a text, a font id, a
    // resource manager or a font of that id.
    void RebuildImage();

    const std::string& GetText() const { return mText; }
    const std::string& GetFontId() const { return mFontId; }
    Sexy::MemoryImage* GetOwnedImage() const { return mOwnedImage.get(); }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & boost::serialization::base_object<CParticleNode>(*this);
        ar & mText;
        ar & mFontId;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CParticleNode>(*this);
        ar & mText;
        ar & mFontId;
        RebuildImage();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    // Shared with every copy of the node's image (a script's image widget,
    // say), so that none of them outlives the picture.
    boost::shared_ptr<Sexy::MemoryImage> mOwnedImage;
    std::string mText;
    std::string mFontId;
};

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_KEY2(kv::graphics::CTextParticleNode, "kv::graphics::CTextParticleNode")
