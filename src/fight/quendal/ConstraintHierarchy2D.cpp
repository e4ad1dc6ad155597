/*
 * Moves the child to the parent's position plus childOffset on every PostStep call. The offset is
 * in world axes and does not turn with the parent. A null or disposed body skips the move.
 */
#include "fight/quendal/ConstraintHierarchy2D.h"

#include "fight/quendal/Body.h"

namespace Quendal::Physics2D {

ConstraintHierarchy2D::ConstraintHierarchy2D(std::shared_ptr<Quendal::Body> parent_,
                                             std::shared_ptr<Quendal::Body> child_, const QnVector2& offset)
    : parent(std::move(parent_)), child(std::move(child_)), childOffset(offset) {}

bool ConstraintHierarchy2D::PostStep() {
    if (parent && child && !parent->IsDisposed() && !child->IsDisposed()) {
        child->SetTransform(parent->GetPosition() + childOffset, child->GetAngle());
    }
    return true;
}

}  // namespace Quendal::Physics2D
