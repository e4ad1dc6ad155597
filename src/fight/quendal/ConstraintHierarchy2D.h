#pragma once
// Keeps a child body at its parent's position plus an offset, with the child's own rotation.
#include <memory>

#include "fight/quendal/IBodyConstraint.h"
#include "fight/quendal/QnVector2.h"

namespace Quendal {
class Body;
}

namespace Quendal::Physics2D {

class ConstraintHierarchy2D : public Quendal::IBodyConstraint {
public:
    ConstraintHierarchy2D(std::shared_ptr<Quendal::Body> parent, std::shared_ptr<Quendal::Body> child,
                          const QnVector2& childOffset);

    std::shared_ptr<Quendal::Body> parent;
    std::shared_ptr<Quendal::Body> child;
    QnVector2 childOffset;

    bool PostStep() override;
};

}  // namespace Quendal::Physics2D
