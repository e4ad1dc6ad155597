#pragma once

namespace Quendal {

// Run by the world after each step; false means the constraint is finished and is dropped.
class IBodyConstraint {
public:
    virtual ~IBodyConstraint() = default;
    virtual bool PostStep() = 0;
};

}  // namespace Quendal
