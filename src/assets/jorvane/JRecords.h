/*
 * Describes a material as an engine object carrying a list of named properties, whose values are
 * kept as text beside an integer type, and gives the tab separator.
 */
#pragma once
// Records of the resource framework without behaviour.
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace Jorvane {

struct JSerializeMaterialProperty {
    std::string PropName;
    int Type = 0;
    std::string PropValue;
};

class JSerializeMaterial : public Engine::Object {
public:
    using Object::Object;
    std::vector<JSerializeMaterialProperty> Props;
};

struct JTabFileDef {
    static inline const std::string Separators = "\t";
};

}  // namespace Jorvane
