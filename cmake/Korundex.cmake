# Build helpers shared by every folder. Sources are gathered by folder so that a
# new file needs no edit here; tests live in <folder>/tests/.

# Sources of a folder, without its tests/ subtree. Extra sub-folders may be given.
function(kx_sources out_var)
  set(result "")
  foreach(dir ${CMAKE_CURRENT_SOURCE_DIR} ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND result ${found})
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# A library that may not hold any code yet still has to exist as a target.
function(kx_ensure_source target)
  get_target_property(srcs ${target} SOURCES)
  set(has_cpp FALSE)
  foreach(s ${srcs})
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    # Written only when its text changes: a fresh time stamp on every
    # configure would rebuild the library and re-link all that links it.
    file(CONFIGURE OUTPUT ${empty} CONTENT "// nothing built here yet\n")
    target_sources(${target} PRIVATE ${empty})
  endif()
endfunction()

# kx_library(NAME <target> TYPE STATIC|SHARED|MODULE [DIRS extra dirs] [LINK libs] [QT])
function(kx_library)
  cmake_parse_arguments(A "QT" "NAME;TYPE;OUTPUT_NAME" "DIRS;LINK" ${ARGN})
  kx_sources(srcs ${A_DIRS})
  add_library(${A_NAME} ${A_TYPE} ${srcs})
  kx_ensure_source(${A_NAME})
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  if(A_LINK)
    target_link_libraries(${A_NAME} PUBLIC ${A_LINK})
  endif()
  if(A_QT)
    set_target_properties(${A_NAME} PROPERTIES AUTOMOC ON)
  endif()
  if(A_OUTPUT_NAME)
    set_target_properties(${A_NAME} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  if(A_TYPE STREQUAL "SHARED")
    set_target_properties(${A_NAME} PROPERTIES BUILD_RPATH "$ORIGIN")
  endif()
endfunction()

# A device plug-in: Plugin/<name>.so, only its extern "C" entry points exported.
function(kx_plugin)
  cmake_parse_arguments(A "" "NAME" "DIRS;LINK" ${ARGN})
  kx_sources(srcs ${A_DIRS})
  add_library(${A_NAME} MODULE ${srcs})
  kx_ensure_source(${A_NAME})
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${A_NAME} PRIVATE ${A_LINK})
  set_target_properties(${A_NAME} PROPERTIES
    PREFIX "" OUTPUT_NAME ${A_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${KX_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/..")
endfunction()

# One test executable per library: every tests/*.cpp of the folder, labelled
# with the top folder so that `ctest -L <folder>` runs one family.
# kx_tests(NAME <exe> LABEL <label> [GUI] [TESTS_DIR dir] [DIRS extra test dirs] [LINK libs])
# GUI tests get a main that creates a QApplication with fixed fonts first.
# TESTS_DIR replaces <folder>/tests (the program keeps one per window family).
function(kx_tests)
  cmake_parse_arguments(A "GUI" "NAME;LABEL;TESTS_DIR" "DIRS;LINK" ${ARGN})
  if(NOT A_TESTS_DIR)
    set(A_TESTS_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  set(srcs "")
  foreach(dir ${A_TESTS_DIR} ${A_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND srcs ${found})
  endforeach()
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  add_executable(${A_NAME} ${srcs})
  if(A_GUI)
    target_link_libraries(${A_NAME} PRIVATE ${A_LINK} testing_gui_main Qt6::Test GTest::gtest GTest::gmock Threads::Threads)
    set_target_properties(${A_NAME} PROPERTIES AUTOMOC ON)
  else()
    target_link_libraries(${A_NAME} PRIVATE ${A_LINK} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  endif()
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    BUILD_RPATH "${KX_BIN_DIR}")
  gtest_discover_tests(${A_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES LABELS ${A_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
