#pragma once
// One drawable particle of an effect tree: an image with motion values, a
// colour, a scale, an angle and a lifetime, plus its actions, an optional
// emitter and child particles that are updated and drawn with it.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/smart_ptr/enable_shared_from_this.hpp>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "framework/data/ArchiveReference.h"
#include "framework/data/ArchiveValueTypes.h"
#include "framework/graphics/CParticleAction.h"
#include "framework/graphics/CParticleEmitter.h"
#include "framework/gui/CImage.h"
#include "platform/Color.h"
#include "platform/SexyVector2.h"

namespace Sexy {
class Graphics;
}

namespace kv::graphics {

// Times in ms, speeds per second, angles in radians, positions in the
// particle widget's space (a child is not placed relative to its parent).
//
// Nodes live in boost::shared_ptr (parents, particle widgets and scripts all
// hold them so); a walk over children or actions holds what it calls, so a
// script that stops, destroys or fills a node mid-walk cannot pull the node
// or the list from under the walk.
class CParticleNode : public boost::enable_shared_from_this<CParticleNode> {
public:
    using NodePtr = boost::shared_ptr<CParticleNode>;
    using ActionPtr = boost::shared_ptr<CParticleAction>;
    using EmitterPtr = boost::shared_ptr<CParticleEmitter>;
    enum State : int { stopped = 0, running = 1, destroyed = 2 };

    CParticleNode() = default;
    CParticleNode(const EmitterPtr& emitter, bool eternal);
    virtual ~CParticleNode();
    CParticleNode(const CParticleNode&) = delete;
    CParticleNode& operator=(const CParticleNode&) = delete;

    virtual void Start();
    virtual void Stop();
    virtual void Destroy();
    virtual bool IsDead() const;
    virtual void Update(float dt);
    virtual void Draw(Sexy::Graphics* g);

    // A null action is ignored.
    void AddAction(const ActionPtr& action);
    // Starts the child at once when this node is running. Null, this node
    // and a node that holds this one below it are ignored.
    void InsertParticle(const NodePtr& child);
    int GetParticleNumber() const { return static_cast<int>(mChildren.size()); }
    // Null when the index is not below the number of children.
    CParticleNode* GetParticle(unsigned index) const { return GetParticlePtr(index).get(); }
    NodePtr GetParticlePtr(unsigned index) const;
    // True when the node is a child of this one or of any node below it.
    bool HoldsBelow(const CParticleNode* node) const;
    const std::vector<ActionPtr>& GetActions() const { return mActions; }
    const EmitterPtr& GetEmitter() const { return mEmitter; }
    State GetState() const { return mState; }

    // Ignored while the lifetime is negative (a destroyed node keeps -1).
    void SetLifetime(float ms);
    float GetLifetime() const { return mLifetime; }
    float GetLifeCounter() const { return mLifeCounter; }
    void SetEternal(bool eternal) { mEternal = eternal; }
    bool IsEternal() const { return mEternal; }
    void SetDrawMode(bool additive) { mDrawMode = additive; }
    bool GetDrawMode() const { return mDrawMode; }
    void SetAngle(float radians);
    float GetAngle() const { return mAngle; }
    // Ignored unless positive.
    void SetScale(float scale);
    float GetScale() const { return mScale; }
    // Ignored unless both are positive; the image gets the integer parts.
    void SetSize(float width, float height);
    Sexy::SexyVector2 GetSize() const { return mSize; }
    // The first position ever set (while the start is exactly (0, 0)) also
    // becomes the start position.
    void SetPosition(float x, float y);
    Sexy::SexyVector2 GetPosition() const { return mPosition; }
    Sexy::SexyVector2 GetPrevPosition() const { return mPrevPosition; }
    Sexy::SexyVector2 GetStartPosition() const { return mStartPosition; }
    void SetSpeed(float x, float y) { mSpeed = Sexy::SexyVector2(x, y); }
    Sexy::SexyVector2 GetSpeed() const { return mSpeed; }
    void SetAccel(float x, float y) { mAccel = Sexy::SexyVector2(x, y); }
    Sexy::SexyVector2 GetAccel() const { return mAccel; }
    void SetColor(const Sexy::Color& color);
    Sexy::Color GetColor() const { return mColor; }
    // The resource image of that id, centred on the position and turning
    // about its middle.
    void SetImage(const std::string& id);
    kv::gui::CImage& GetImage() { return mImage; }
    const kv::gui::CImage& GetImage() const { return mImage; }

    // Script failures of this node's actions and emitter are reported once
    // per node and source (a CScriptSourceId value): true the first time a
    // source reports, false after.
    bool NoteScriptFailure(std::uint64_t source);
    bool HasReportedScriptFailure(std::uint64_t source) const;

protected:
    kv::gui::CImage mImage;

private:
    friend class boost::serialization::access;

    // The fields before the parent link, the same both ways.
    template <class Archive, class Self>
    static void LeadingFields(Archive& ar, Self& self) {
        ar & self.mActions;
        ar & self.mChildren;
        ar & self.mState;
        ar & self.mLifetime;
        ar & self.mLifeCounter;
        ar & self.mAngle;
        ar & self.mSpeed;
        ar & self.mAccel;
        ar & self.mSize;
        ar & self.mScale;
        ar & self.mPosition;
        ar & self.mPrevPosition;
        ar & self.mStartPosition;
        ar & self.mColor;
        ar & self.mImage;
        ar & self.mEternal;
    }
    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        LeadingFields(ar, *this);
        ar & mParent;
        ar & mEmitter;
        ar & mDrawMode;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        LeadingFields(ar, *this);
        // Always null in what the program writes; never anything to build.
        CParticleNode* parent = nullptr;
        kv::data::LoadReference(ar, parent);
        ar & mEmitter;
        ar & mDrawMode;
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    void ClearChildren();

    std::vector<ActionPtr> mActions;
    std::list<NodePtr> mChildren;
    State mState = stopped;
    float mLifetime = 0;
    float mLifeCounter = 0;
    float mAngle = 0;
    Sexy::SexyVector2 mSpeed;
    Sexy::SexyVector2 mAccel;
    Sexy::SexyVector2 mSize;
    float mScale = 1.0f;
    Sexy::SexyVector2 mPosition;
    Sexy::SexyVector2 mPrevPosition;
    Sexy::SexyVector2 mStartPosition;
    Sexy::Color mColor = Sexy::Color(255, 255, 255, 255);
    bool mDrawMode = true;
    bool mEternal = false;
    CParticleNode* mParent = nullptr;  // never set; archived as a null pointer
    EmitterPtr mEmitter;

    // Not archived: bookkeeping of the walks and of reported failures.
    unsigned mClearCount = 0;  // bumped whenever the children list is emptied
    bool mUpdating = false;
    std::vector<std::uint64_t> mReportedFailures;
};

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_KEY2(kv::graphics::CParticleNode, "kv::graphics::CParticleNode")
