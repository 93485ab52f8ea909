#include "framework/graphics/CParticleWidget.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "platform/Graphics.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CParticleWidget)

namespace kv::gui {

CParticleWidget::CParticleWidget(const std::string& id, int layer) : CBaseWidget(id, layer) {}

CParticleWidget::CParticleWidget() : CBaseWidget() {}

CParticleWidget::~CParticleWidget() = default;

void CParticleWidget::Draw(Sexy::Graphics* g) {
    if (!g)
        return;
    Sexy::GraphicsState state(g);
    g->Translate(GetRect().mX, GetRect().mY);
    for (const NodePtr& node : mNodes)
        node->Draw(g);
}

// Walks by index over the nodes present at the start, each held while it
// updates, so a script that adds nodes or drops the widget mid-walk is safe.
void CParticleWidget::Update(float dt) {
    const boost::shared_ptr<CBaseWidget> self = weak_from_this().lock();
    const size_t count = mNodes.size();
    for (size_t i = 0; i < count && i < mNodes.size(); ++i) {
        const NodePtr node = mNodes[i];
        node->Update(dt);
    }
    for (const NodePtr& node : mNodes)
        if (!node->IsDead())
            return;
    if (CWidgetComposition* parent = GetParent())
        parent->RemoveWidget(this);
}

void CParticleWidget::Start() {
    const size_t count = mNodes.size();
    for (size_t i = 0; i < count && i < mNodes.size(); ++i) {
        const NodePtr node = mNodes[i];
        node->Start();
    }
}

void CParticleWidget::Stop() {
    for (size_t i = 0; i < mNodes.size(); ++i) {
        const NodePtr node = mNodes[i];
        node->Stop();
    }
}

void CParticleWidget::Destroy() {
    for (size_t i = 0; i < mNodes.size(); ++i) {
        const NodePtr node = mNodes[i];
        node->Destroy();
    }
}

void CParticleWidget::AddParticleNode(const NodePtr& node) {
    if (node)
        mNodes.push_back(node);
}

CParticleWidget::NodePtr CParticleWidget::GetParticleNodePtr(unsigned index) const {
    return index < mNodes.size() ? mNodes[index] : NodePtr();
}

}  // namespace kv::gui
