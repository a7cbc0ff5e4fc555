/*
 * Builds, activates, searches, copies and tears down trees of scene objects. A new object goes to
 * the scene registry first and then gets its transform, through which parents and children are
 * reached. Activation changes and destruction both walk an object's own components before its
 * children. Destruction only marks things dead and unlinks them; the memory stays with the
 * registry.
 */
#include "Platform/Engine/GameObject.h"

#include <fmt/format.h>
#include <typeinfo>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/SceneRegistry.h"

namespace Engine {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() {
    // Children are owned by the registry, not by their parent; unhook them so none points here.
    if (transform_ != nullptr) {
        for (Transform* child : transform_->children_) child->parent_ = nullptr;
        transform_->children_.clear();
        transform_->DetachFromParent();
    }
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    MainThread::Check("GameObject::Create");
    // The constructor is private, so make_unique cannot call it.
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* object = SceneRegistry::Instance().Adopt(std::move(owned));
    // transform_ is still null during this call, which is how Attach knows to skip registration
    // and Refresh for the transform.
    object->transform_ = static_cast<Transform*>(object->Attach(std::make_unique<Transform>()));
    if (parent != nullptr) object->transform_->SetParent(parent->transform(), false);
    return object;
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The back pointer must be set before Refresh, whose callbacks may ask for the owning object.
    // The raw pointer stays good when the vector grows, since only the unique_ptr moves.
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    if (raw != transform_ && transform_ != nullptr) {
        SceneRegistry::Instance().RegisterComponent(raw);
        raw->Refresh();
    }
    return raw;
}

// Climbs to the root and stops at the first inactive or destroyed object, so a child whose own
// flag is on still yields false under a parent that is off.
bool GameObject::activeInHierarchy() const {
    if (destroyed_ || !activeSelf_) return false;
    const Transform* parent = transform_ != nullptr ? transform_->parent() : nullptr;
    return parent == nullptr || parent->gameObject()->activeInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (destroyed_ || activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshHierarchy();
}

void GameObject::RefreshHierarchy() {
    if (destroyed_) return;
    // Index loops: a callback may add components or children while we walk.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* component = components_[i].get();
        if (component != transform_) component->Refresh();
    }
    // Walks a copy, because callbacks may change the child list. A child added meanwhile is not
    // visited by this loop, and one destroyed meanwhile returns at its destroyed_ test.
    std::vector<Transform*> children = transform_->children_;
    for (Transform* child : children) child->gameObject()->RefreshHierarchy();
}

void GameObject::CollectInChildren(std::vector<Component*>& out, bool includeInactive) const {
    // Stopping at an inactive object loses nothing: no descendant of it can be active in the
    // hierarchy.
    if (destroyed_ || (!includeInactive && !activeInHierarchy())) return;
    for (const auto& component : components_) {
        if (!component->destroyed_) out.push_back(component.get());
    }
    for (Transform* child : transform_->children_) child->gameObject()->CollectInChildren(out, includeInactive);
}

std::vector<Component*> GameObject::components() const {
    std::vector<Component*> live;
    for (const auto& component : components_) {
        if (!component->destroyed_) live.push_back(component.get());
    }
    return live;
}

void GameObject::DestroyNow() {
    if (destroyed_) return;
    // Set before any callback, so a nested DestroyNow returns at once and activeInHierarchy
    // already answers false.
    destroyed_ = true;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* component = components_[i].get();
        if (component != transform_) component->DestroyNow();
    }
    // Each child detaches itself from this transform while being destroyed, so the loop needs its
    // own copy of the list. The transform is marked dead last because the walk depends on it.
    std::vector<Transform*> children = transform_->children_;
    for (Transform* child : children) child->gameObject()->DestroyNow();
    transform_->destroyed_ = true;
    transform_->life()->alive = false;
    transform_->DetachFromParent();
    life()->alive = false;
    SceneRegistry::Instance().MarkDirty();
}

namespace {

// Copies one object, then recurses into its live children with the new transform as parent. Only
// the root is renamed: "Panel" with a child "Icon" becomes "Panel(Clone)" with a child "Icon".
GameObject* CloneTree(const GameObject* original, Transform* parent, bool isRoot) {
    GameObject* copy = GameObject::Create(isRoot ? original->name() + "(Clone)" : original->name());
    // The root stays inactive until the whole tree exists, so every copy wakes complete.
    copy->SetActive(isRoot ? false : original->activeSelf());
    copy->layer = original->layer;
    copy->tag = original->tag;
    Transform* from = original->transform();
    Transform* to = copy->transform();
    to->SetParent(parent, false);
    to->SetLocalPosition(from->localPosition());
    to->SetLocalScale(from->localScale());
    to->SetLocalEulerAngles(from->localEulerAngles());
    // Components are added only after SetParent. A copied child then already sits below the
    // inactive root, so the Refresh in Attach finds it inactive in the hierarchy.
    for (Component* component : original->components()) {
        if (component == from) continue;
        if (!GameObject::CloneComponentInto(*component, copy)) {
            Debug::LogWarning(fmt::format("Instantiate: a component of '{}' cannot be copied and was left out",
                                          original->name()));
        }
    }
    for (Transform* child : from->children()) {
        if (child->gameObject()->IsAlive()) CloneTree(child->gameObject(), to, false);
    }
    return copy;
}

}  // namespace

bool GameObject::CloneComponentInto(const Component& component, GameObject* target) {
    // AddComponent sets cloner_ only for copy-constructible types, so null means the component
    // cannot be copied.
    if (component.cloner_ == nullptr) return false;
    std::unique_ptr<Component> copy(component.cloner_(component));
    target->Attach(std::move(copy));
    return true;
}

GameObject* GameObject::Instantiate(const GameObject* original, Transform* parent) {
    MainThread::Check("GameObject::Instantiate");
    if (!Object::IsValid(original)) return nullptr;
    GameObject* copy = CloneTree(original, parent, true);
    // For an active original this turns the root on and refreshes the finished tree; for an
    // inactive one it changes nothing and the copy stays off.
    copy->SetActive(original->activeSelf());
    return copy;
}

GameObject* GameObject::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    if (name.find('/') != std::string_view::npos) {
        // "/Canvas/Panel/Button" loses its leading slash, "Canvas" selects the root and
        // "Panel/Button" goes to Transform::Find. If that fails, the loop tries the next root of
        // the same name.
        std::string_view path = name.front() == '/' ? name.substr(1) : name;
        size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        for (GameObject* root : SceneRegistry::Instance().RootObjects()) {
            if (root->name() != rootName || !root->activeInHierarchy()) continue;
            if (slash == std::string_view::npos) return root;
            Transform* found = root->transform()->Find(path.substr(slash + 1));
            if (found != nullptr && found->gameObject()->activeInHierarchy()) return found->gameObject();
        }
        return nullptr;
    }
    return SceneRegistry::Instance().FindFirst(
        [name](const GameObject& object) { return object.name() == name && object.activeInHierarchy(); });
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!Object::IsValid(object)) return;
    object->transform()->root()->gameObject()->persistent_ = true;
}

}  // namespace Engine
