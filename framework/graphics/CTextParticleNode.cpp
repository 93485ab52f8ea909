#include "framework/graphics/CTextParticleNode.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>

#include "framework/gui/ResourceManagerPointer.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CTextParticleNode)

namespace kv::graphics {

CTextParticleNode::CTextParticleNode() = default;

CTextParticleNode::CTextParticleNode(const std::string& text, const std::string& fontId)
    : mText(text), mFontId(fontId) {
    RebuildImage();
}

CTextParticleNode::CTextParticleNode(const EmitterPtr& emitter, const std::string& text,
                                     const std::string& fontId, bool eternal)
    : CParticleNode(emitter, eternal), mText(text), mFontId(fontId) {
    RebuildImage();
}

CTextParticleNode::~CTextParticleNode() = default;

void CTextParticleNode::RebuildImage() {
    if (mText.empty() || mFontId.empty())
        return;
    // Without a resource manager there is no font to be had, as with an
    // unknown id: a node loaded or made too early simply shows nothing.
    if (!kv::gui::g_ResourceManager)
        return;
    Sexy::Font* font = kv::gui::GetFontResource(mFontId);
    if (!font)
        return;
    const int height = font->GetHeight();
    const int width = font->StringWidth(" " + mText + " ");
    if (mOwnedImage)
        return;
    auto image = boost::make_shared<Sexy::MemoryImage>();
    if (!image->Create(width, height))
        return;
    {
        Sexy::Graphics g(image.get());
        g.SetColor(Sexy::Color(255, 255, 255, 255));
        g.SetFont(font);
        g.WriteString(mText, font->CharWidth(' '), height - font->GetDescent());
    }
    image->BitsChanged();
    mOwnedImage = image;
    mImage.SetImage(boost::shared_ptr<Sexy::Image>(image));
    mImage.AddFlags(kv::gui::CImage::center_pos);
}

}  // namespace kv::graphics
