/*
 * Holds the touch target as a weak pointer, so it never keeps the object alive, and joins the
 * reset registry so that a reset forgets it.
 */
#include "platform/packages/uikit/UiRoot.h"

#include "platform/engine/ResetRegistry.h"

namespace Engine::UiKit {

namespace {
std::weak_ptr<UiObject>& Target() {
    static auto* t = new std::weak_ptr<UiObject>;
    return *t;
}
const ResetRegistry::Join kResetJoin("UiRoot", ResetRegistry::Stage::Platform, &UiRoot::ResetForTests);
}  // namespace

std::shared_ptr<UiObject> UiRoot::touchTarget() { return Target().lock(); }
void UiRoot::SetTouchTarget(const std::shared_ptr<UiObject>& target) { Target() = target; }
void UiRoot::ResetForTests() { Target().reset(); }

}  // namespace Engine::UiKit
