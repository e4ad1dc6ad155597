/*
 * Prints an integer vector as text: x 3 and y -4 give (3, -4).
 */
#include "platform/engine/Vector2Int.h"

#include <ostream>

namespace Engine {

std::ostream& operator<<(std::ostream& os, Vector2Int v) { return os << '(' << v.x << ", " << v.y << ')'; }

}  // namespace Engine
