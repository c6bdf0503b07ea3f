# Dependencies of the Windows cross build.

# nlohmann-json: Debian's headers, seen through a folder that holds nothing else (adding
# /usr/include itself would put the host's C library headers before mingw's).
set(json_shim "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${json_shim}")
if(NOT EXISTS "${json_shim}/nlohmann")
  file(CREATE_LINK /usr/include/nlohmann "${json_shim}/nlohmann" SYMBOLIC)
endif()
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${json_shim}")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# GoogleTest, built from Debian's googletest sources for the cross compiler.
if(VELMORAN_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()

# Resource scripts (the executable's icon, version block and manifest).
enable_language(RC)

# A static executable that needs no DLL beyond the system's, with a 1 MiB main-thread stack.
add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--stack,1048576)
# GCC 12's libstdc++ for mingw defines std::type_info::operator== out of line as well, while C++23
# code gets an inline copy: the two are the same function (GCC bug 110572).
add_link_options(-Wl,--allow-multiple-definition)
# Optimised builds drop unused code and the symbol table: the executable ships as it is built.
add_compile_options($<$<CONFIG:MinSizeRel,Release>:-ffunction-sections> $<$<CONFIG:MinSizeRel,Release>:-fdata-sections>)
add_link_options($<$<CONFIG:MinSizeRel,Release>:-Wl,--gc-sections> $<$<CONFIG:MinSizeRel,Release>:-s>)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
