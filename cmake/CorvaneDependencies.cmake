# Every third-party library comes from a Debian package; nothing is vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# Command-line programs are started over and over by scripts, and every shared library costs its
# loading and relocation at each start. A program whose property CORVANE_STATIC_LIBRARIES is ON links
# these four from the archives (.a) their Debian -dev packages ship; other programs (the desktop one,
# whose GTK loads them anyway) keep the shared libraries.
# corvane_system_library(TARGET MODULE ARCHIVE): TARGET stands for pkg-config's MODULE.
function(corvane_system_library target module archive)
  string(MAKE_C_IDENTIFIER "${module}" prefix)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${module})
  find_library(${prefix}_ARCHIVE NAMES ${archive} HINTS ${${prefix}_LIBRARY_DIRS} REQUIRED)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(${target} INTERFACE
    "$<IF:$<BOOL:$<TARGET_PROPERTY:CORVANE_STATIC_LIBRARIES>>,${${prefix}_ARCHIVE},PkgConfig::${prefix}>")
  target_include_directories(${target} INTERFACE ${${prefix}_INCLUDE_DIRS})
endfunction()
corvane_system_library(ZLIB::ZLIB zlib libz.a)
corvane_system_library(PNG::PNG libpng16 libpng16.a)
target_link_libraries(PNG::PNG INTERFACE ZLIB::ZLIB)
corvane_system_library(JPEG::JPEG libjpeg libjpeg.a)
corvane_system_library(SQLite::SQLite3 sqlite3 libsqlite3.a)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)

# cpp-httplib ships as a shared library; its pkg-config flags must match the ones it was built with.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

if(CORVANE_BUILD_DESKTOP)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
endif()

find_program(CORVANE_NODE node REQUIRED)
