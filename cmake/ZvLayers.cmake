# One library per layer; dependencies point one way:
#   zv_viewer -> zv_formats -> zv_jww -> zv_kernel -> zv_platform
#   zv_qt (Qt backends) -> zv_platform; only the viewer and the tools link zv_qt.
# zv_add_layer() makes a layer's library from every .cpp of its folder, and the
# include check below fails the build when a file reaches up or into Qt.

function(zv_add_layer name dir)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")   # the program entry
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    add_dependencies(${name} zv_layer_check)
  else()                                           # a layer with headers only
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

add_custom_target(zv_layer_check ALL
  COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR}/src
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
  COMMENT "Checking layer includes"
  VERBATIM)
