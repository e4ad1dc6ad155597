/*
 * Takes the absolute value per component: (-1, 2, -3) gives (1, 2, 3).
 */
#include "fight/quendal/Utils.h"

#include <cmath>

namespace Quendal {

Engine::Vector3 Utils::Abs(const Engine::Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace Quendal
