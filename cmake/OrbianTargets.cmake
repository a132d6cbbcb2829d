# Target helpers: every engine, game, test and fuzz target is made here, so that
# adding a module means adding a folder, not editing the build.
#
# Each flavour has three parts:
#   orbian_engine_<flavour>        QFLib/Src: the engine, which sees only its
#                                  own include roots (never Code/)
#   orbian_game_<flavour>          Code: the game, over the engine
#   orbian_placeholders_<flavour>  every *Placeholder.cpp of QFLib/Src and
#                                  Code: the least bodies of the calls into
#                                  modules not built yet, as object files;
#                                  made only while there is at least one
#                                  (there is none today)
# The programs, the tools and the link check link all three.  A test links the
# same placeholders, less those that a fake it names stands in for (see
# Tests/CMakeLists.txt).  The placeholders are object files, not an archive,
# so no link depends on the order in which archives are searched.

set(ORBIAN_ROOT ${CMAKE_SOURCE_DIR})
set(ORBIAN_FLAVOURS debug release)
include(${CMAKE_CURRENT_LIST_DIR}/OrbianUnity.cmake)

set(ORBIAN_ENGINE_INCLUDES
  ${ORBIAN_ROOT}/QFLib/Include
  ${ORBIAN_ROOT}/QFLib/Src)
set(ORBIAN_GAME_INCLUDES
  ${ORBIAN_ROOT}/Code)

# The program entry lives in this file; it is compiled into each deliverable and
# kept out of the libraries so that test executables can bring their own main.
set(ORBIAN_ENTRY_SOURCE ${ORBIAN_ROOT}/Code/Main/ProgramEntry.cpp)

# orbian_layer_sources(<root> <out> <placeholders_out>): the sources under a
# root, without the program entry, and its placeholders apart.
function(orbian_layer_sources root out placeholders_out)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.c)
  list(REMOVE_ITEM srcs ${ORBIAN_ENTRY_SOURCE})
  set(placeholders ${srcs})
  list(FILTER placeholders INCLUDE REGEX "Placeholder\\.c(pp)?$")
  list(FILTER srcs EXCLUDE REGEX "Placeholder\\.c(pp)?$")
  set(${out} ${srcs} PARENT_SCOPE)
  set(${placeholders_out} ${placeholders} PARENT_SCOPE)
endfunction()

# The standard headers that most engine, game and console-layer sources
# include, compiled once for each library: parsing them was most of a
# source's compile time.  Every source still includes what it uses.
set(ORBIAN_LIBRARY_PCH <algorithm> <atomic> <cmath> <cstdarg> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <mutex> <new> <string> <vector>)
function(orbian_library_pch target)
  target_precompile_headers(${target} PRIVATE ${ORBIAN_LIBRARY_PCH})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # The compiler cache can reuse clang's header only without its timestamp.
    # With the header precompiled, clang also checks the private fields of
    # the classes the source's own header declares, and the layers keep
    # every field their records give, some not read yet: that check is off.
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp -Wno-unused-private-field)
  endif()
endfunction()

# A static library of one layer, or an interface one while the layer is empty.
function(orbian_layer_library target srcs release includes)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    orbian_warnings(${target})
    target_compile_definitions(${target} PUBLIC ORBIAN_RELEASE_BUILD=${release})
    target_include_directories(${target} PUBLIC ${includes})
    orbian_library_pch(${target})
  else()
    add_library(${target} INTERFACE)
    target_compile_definitions(${target} INTERFACE ORBIAN_RELEASE_BUILD=${release})
    target_include_directories(${target} INTERFACE ${includes})
  endif()
endfunction()

# The engine, the game and the placeholders of one flavour.
function(orbian_add_core flavour release)
  orbian_layer_sources(${ORBIAN_ROOT}/QFLib/Src engine_srcs engine_placeholders)
  orbian_layer_sources(${ORBIAN_ROOT}/Code game_srcs game_placeholders)

  set(engine orbian_engine_${flavour})
  orbian_layer_library(${engine} "${engine_srcs}" ${release} "${ORBIAN_ENGINE_INCLUDES}")
  if(engine_srcs)
    orbian_unity_build(${engine})
  endif()
  if(engine_srcs)
    target_link_libraries(${engine} PUBLIC orbian_platform Threads::Threads ${ORBIAN_CORE_EXTRA_LIBS})
  else()
    target_link_libraries(${engine} INTERFACE orbian_platform Threads::Threads ${ORBIAN_CORE_EXTRA_LIBS})
  endif()

  set(game orbian_game_${flavour})
  orbian_layer_library(${game} "${game_srcs}" ${release} "${ORBIAN_GAME_INCLUDES}")
  if(game_srcs)
    target_link_libraries(${game} PUBLIC ${engine})
  else()
    target_link_libraries(${game} INTERFACE ${engine})
  endif()

  # Placeholder names are unique: a fake names the ones it stands in for.
  set(names "")
  foreach(src IN LISTS engine_placeholders game_placeholders)
    get_filename_component(name ${src} NAME_WE)
    if(name IN_LIST names)
      message(FATAL_ERROR "Two placeholders are named ${name}: give one another name")
    endif()
    list(APPEND names ${name})
  endforeach()
  set_property(GLOBAL PROPERTY ORBIAN_PLACEHOLDER_NAMES "${names}")

  # An object library needs a source, so with no placeholders there is no
  # placeholder library and everything links the game alone.
  set(placeholders "")
  if(names)
    set(placeholders orbian_placeholders_${flavour})
    add_library(${placeholders} OBJECT ${engine_placeholders} ${game_placeholders})
    orbian_warnings(${placeholders})
    target_link_libraries(${placeholders} PUBLIC ${game})
  endif()

  # The release flavour is the one fuzzed with coverage (OrbianSanitizers.cmake).
  if(release)
    foreach(target IN ITEMS ${engine} ${game} ${placeholders})
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        orbian_add_fuzz_coverage(${target})
      endif()
    endforeach()
  endif()
endfunction()

# orbian_link_core(<target> <flavour> [EXCEPT <placeholder names>...]): links
# the engine, the game and the placeholders of a flavour, less the named
# placeholders (whose symbols the target defines itself).
function(orbian_link_core target flavour)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCEPT")
  if(NOT arg_EXCEPT)
    if(TARGET orbian_placeholders_${flavour})
      target_link_libraries(${target} PRIVATE orbian_placeholders_${flavour})
    else()
      target_link_libraries(${target} PRIVATE orbian_game_${flavour})
    endif()
    return()
  endif()
  get_property(names GLOBAL PROPERTY ORBIAN_PLACEHOLDER_NAMES)
  foreach(name IN LISTS arg_EXCEPT)
    if(NOT name IN_LIST names)
      message(FATAL_ERROR "${target} replaces the placeholder ${name}, which no longer exists: "
                          "its module has landed, so delete the fake that stands in for it")
    endif()
  endforeach()
  list(JOIN arg_EXCEPT "|" alternatives)
  target_sources(${target} PRIVATE
    "$<FILTER:$<TARGET_OBJECTS:orbian_placeholders_${flavour}>,EXCLUDE,/(${alternatives})\\.c(pp)?\\.o(bj)?$>")
  target_link_libraries(${target} PRIVATE orbian_game_${flavour})
endfunction()

# A deliverable program of one flavour, written beside the sample disc.
function(orbian_add_program name flavour)
  add_executable(${name} ${ORBIAN_ENTRY_SOURCE})
  orbian_warnings(${name})
  orbian_link_core(${name} ${flavour})
  # The built-in default font that the console glue serves (Data/CMakeLists.txt).
  target_link_libraries(${name} PRIVATE orbian_default_font_${flavour})
  target_compile_definitions(${name} PRIVATE
    ORBIAN_PROGRAM_NAME="${name}"
    ORBIAN_DEFAULT_DISC_NAME="disc")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(${name} sample_disc)
endfunction()

# orbian_symbol_map(<program> <map>): after <program> links, its functions
# listed by nm (binutils) become the symbol map <map> that the development
# build's stack traces read, written by the converter symmap (Tools/SymMap):
# addresses relative to the program's load base.  A line of nm's output that
# symmap cannot read fails the build.
function(orbian_symbol_map program map)
  add_dependencies(${program} symmap)
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND sh -c "nm --defined-only --print-size --numeric-sort --demangle \"$0\" > \"$2.nm\" && \"$1\" \"$2\" < \"$2.nm\" && rm -f \"$2.nm\""
            $<TARGET_FILE:${program}> $<TARGET_FILE:symmap> ${map}
    COMMENT "Writing the symbol map ${map}"
    VERBATIM)
endfunction()
