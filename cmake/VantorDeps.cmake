# Debian packages, found through pkg-config or their CMake files.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(LUA53 REQUIRED IMPORTED_TARGET lua5.3)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(box2d REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(pugixml REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PNG REQUIRED)
find_package(fmt REQUIRED)

find_library(LPEG_LIBRARY NAMES lua5.3-lpeg REQUIRED)
add_library(vantor::lpeg INTERFACE IMPORTED)
set_target_properties(vantor::lpeg PROPERTIES INTERFACE_LINK_LIBRARIES "${LPEG_LIBRARY};PkgConfig::LUA53")

# Recast/Detour (librecast-dev) ships neither pkg-config nor CMake files.
find_library(DETOUR_LIBRARY NAMES Detour REQUIRED)
find_library(RECAST_LIBRARY NAMES Recast REQUIRED)
find_path(DETOUR_INCLUDE_DIR NAMES DetourNavMesh.h PATH_SUFFIXES recastnavigation REQUIRED)
add_library(vantor::detour INTERFACE IMPORTED)
set_target_properties(vantor::detour PROPERTIES
  INTERFACE_LINK_LIBRARIES "${DETOUR_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${DETOUR_INCLUDE_DIR}")
add_library(vantor::recast INTERFACE IMPORTED)
set_target_properties(vantor::recast PROPERTIES
  INTERFACE_LINK_LIBRARIES "${RECAST_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${DETOUR_INCLUDE_DIR}")
