#include "framework/graphics/CParticleNode.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <algorithm>

#include "platform/Graphics.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CParticleNode)

namespace kv::graphics {

CParticleNode::CParticleNode(const EmitterPtr& emitter, bool eternal)
    : mEternal(eternal), mEmitter(emitter) {}

CParticleNode::~CParticleNode() = default;

void CParticleNode::ClearChildren() {
    ++mClearCount;
    // Moved out first: a child's destructor must find this list already empty.
    std::list<NodePtr> released;
    released.swap(mChildren);
}

void CParticleNode::Start() {
    if (const EmitterPtr emitter = mEmitter)
        emitter->Start();
    mState = running;
    mLifeCounter = 0;
    const unsigned clears = mClearCount;
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it) {
        const NodePtr child = *it;
        child->Start();
        if (mClearCount != clears)
            break;
    }
}

void CParticleNode::Stop() {
    if (const EmitterPtr emitter = mEmitter)
        emitter->Stop();
    mState = stopped;
    ClearChildren();
}

void CParticleNode::Destroy() {
    mState = destroyed;
    mLifetime = -1.0f;
    mEternal = false;
    ClearChildren();
}

bool CParticleNode::IsDead() const {
    if (mEternal)
        return false;
    return mState == destroyed || mLifetime < mLifeCounter;
}

void CParticleNode::Update(float dt) {
    // A script that updates a node from inside that node's own update would
    // walk the same lists twice over; the inner call is ignored.
    if (mState != running || mUpdating)
        return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(mUpdating);
    mLifeCounter += dt;

    // Only the actions present at the start of the walk act in this step;
    // one added meanwhile acts from the next. Each is held while it acts.
    const size_t actionCount = mActions.size();
    for (size_t i = 0; i < actionCount && i < mActions.size(); ++i) {
        const ActionPtr action = mActions[i];
        action->Do(this, dt);
    }

    if (const EmitterPtr emitter = mEmitter) {
        emitter->Update(dt);
        emitter->Emit(this);
    }

    // A child appended during the walk is visited in it; a list emptied
    // during it (Stop or Destroy from a script) ends the walk.
    const unsigned clears = mClearCount;
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it) {
        const NodePtr child = *it;
        if (!child->IsDead())
            child->Update(dt);
        if (mClearCount != clears)
            break;
    }
    mChildren.remove_if([](const NodePtr& child) { return child->IsDead(); });

    mImage.Update(dt);
}

void CParticleNode::Draw(Sexy::Graphics* g) {
    if (!g)
        return;
    Sexy::GraphicsState state(g);
    g->SetDrawMode(mDrawMode ? Sexy::Graphics::DRAWMODE_ADDITIVE : Sexy::Graphics::DRAWMODE_NORMAL);
    mImage.Draw(g, mPosition.x, mPosition.y);
    for (const NodePtr& child : mChildren)
        child->Draw(g);
}

void CParticleNode::AddAction(const ActionPtr& action) {
    if (action)
        mActions.push_back(action);
}

void CParticleNode::InsertParticle(const NodePtr& child) {
    // This node itself, or a child that holds this node somewhere below it,
    // would make a tree that never ends (and owns itself); it is refused.
    if (!child || child.get() == this || child->HoldsBelow(this))
        return;
    mChildren.push_back(child);
    if (mState == running)
        child->Start();
}

CParticleNode::NodePtr CParticleNode::GetParticlePtr(unsigned index) const {
    if (index >= mChildren.size())
        return NodePtr();
    auto it = mChildren.begin();
    std::advance(it, index);
    return *it;
}

void CParticleNode::SetLifetime(float ms) {
    if (mLifetime >= 0)
        mLifetime = ms;
}

void CParticleNode::SetAngle(float radians) {
    mAngle = radians;
    mImage.SetAngle(radians);
}

void CParticleNode::SetScale(float scale) {
    if (!(scale > 0))
        return;
    mScale = scale;
    mImage.SetScale(scale);
}

void CParticleNode::SetSize(float width, float height) {
    if (!(width > 0) || !(height > 0))
        return;
    mSize = Sexy::SexyVector2(width, height);
    mImage.Resize(TruncateToInt(width), TruncateToInt(height));
}

void CParticleNode::SetPosition(float x, float y) {
    if (mStartPosition.x == 0 && mStartPosition.y == 0)
        mStartPosition = Sexy::SexyVector2(x, y);
    mPrevPosition = mPosition;
    mPosition = Sexy::SexyVector2(x, y);
}

void CParticleNode::SetColor(const Sexy::Color& color) {
    mColor = color;
    mImage.SetColor(color);
}

void CParticleNode::SetImage(const std::string& id) {
    mImage.SetImage(id);
    mImage.AddFlags(kv::gui::CImage::center_pos);
    const kv::gui::CIntVector cel = mImage.GetImageSize();
    mImage.SetCenterPos(static_cast<float>(cel.x) / 2, static_cast<float>(cel.y) / 2);
}

bool CParticleNode::HoldsBelow(const CParticleNode* node) const {
    for (const NodePtr& child : mChildren)
        if (child.get() == node || child->HoldsBelow(node))
            return true;
    return false;
}

bool CParticleNode::NoteScriptFailure(std::uint64_t source) {
    if (HasReportedScriptFailure(source))
        return false;
    mReportedFailures.push_back(source);
    return true;
}

bool CParticleNode::HasReportedScriptFailure(std::uint64_t source) const {
    return std::find(mReportedFailures.begin(), mReportedFailures.end(), source) !=
           mReportedFailures.end();
}

}  // namespace kv::graphics
