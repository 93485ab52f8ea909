#pragma once
// A widget that holds the root nodes of a particle effect, updates and draws
// them, and leaves its parent once every node is dead.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

#include "framework/graphics/CParticleNode.h"
#include "framework/gui/CBaseWidget.h"

namespace kv::gui {

// Reports "CBaseWidget" as its type, like the base.
class CParticleWidget : public CBaseWidget {
public:
    using NodePtr = boost::shared_ptr<kv::graphics::CParticleNode>;

    CParticleWidget(const std::string& id, int layer);
    // For archive loading and scripts: id "", layer 0.
    CParticleWidget();
    ~CParticleWidget() override;

    void Draw(Sexy::Graphics* g) override;
    // Updates every node, dead or not; then, when every node is dead (or
    // there is none), removes itself from its parent.
    void Update(float dt) override;
    virtual void Start();
    virtual void Stop();
    virtual void Destroy();

    // Null is ignored; the node is not started.
    void AddParticleNode(const NodePtr& node);
    // Null when the index is not below the number of nodes.
    kv::graphics::CParticleNode* GetParticleNode(unsigned index) const {
        return GetParticleNodePtr(index).get();
    }
    NodePtr GetParticleNodePtr(unsigned index) const;
    size_t GetParticleNodeCount() const { return mNodes.size(); }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CBaseWidget>(*this);
        ar & mNodes;
    }

    std::vector<NodePtr> mNodes;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CParticleWidget, "kv::gui::CParticleWidget")
