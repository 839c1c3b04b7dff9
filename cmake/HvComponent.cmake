# Components and the one-way rule.
#
# Every library and program of the tree is declared with hv_component, which
# records its layer:
#
#   platform   our stand-ins for the platform (platform/): may link only platform
#   common     helpers the programs compile in (common/): platform and common
#   interface  contracts between programs (telcontrol/include): platform, common, interface
#   program    the programs and their libraries: everything above, and of the
#              program layer only components in the same top-level folder
#   testing    shared test helpers (testing/): everything
#
# A link to a component of a higher layer, to another program's component, or
# to a name that is neither a declared component nor an imported target
# (Qt6::Core, Threads::Threads, ...) stops the configuration. Test binaries
# (hv_add_test) are not components and may link anything.
#
#   hv_component(NAME target LAYER layer
#                [STATIC | SHARED | INTERFACE_LIBRARY | EXECUTABLE]
#                [SOURCES file...]
#                [PUBLIC dep...] [PRIVATE dep...] [INTERFACE dep...])
#   hv_link(target PUBLIC|PRIVATE|INTERFACE dep...)   later links, same check
#
# moc runs only for a target that needs it: hv_component and hv_add_test turn
# AUTOMOC on when one of the target's sources, or a header in its folder,
# declares Q_OBJECT, Q_GADGET or Q_NAMESPACE (MOC forces it on).

set(HV_LAYER_RANK_platform 1)
set(HV_LAYER_RANK_common 2)
set(HV_LAYER_RANK_interface 3)
set(HV_LAYER_RANK_program 4)
set(HV_LAYER_RANK_testing 5)

function(_hv_top_folder dir out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  string(REGEX REPLACE "/.*" "" top "${rel}")
  set(${out} ${top} PARENT_SCOPE)
endfunction()

function(_hv_check_dep target dep)
  if(dep MATCHES "::" OR dep MATCHES "^\\$<" OR dep MATCHES "^-")
    return() # an imported target, a generator expression or a flag
  endif()
  get_target_property(layer ${target} HV_LAYER)
  if(NOT TARGET ${dep})
    message(FATAL_ERROR "${target} (${layer}) links '${dep}', which is not a component declared before it: "
                        "a lower layer is declared first, so this is an upward link or a typo")
  endif()
  get_target_property(dep_layer ${dep} HV_LAYER)
  if(NOT dep_layer)
    return() # a plain target of a dependency, not one of ours
  endif()
  set(rank ${HV_LAYER_RANK_${layer}})
  set(dep_rank ${HV_LAYER_RANK_${dep_layer}})
  if(dep_rank GREATER rank)
    message(FATAL_ERROR "${target} (${layer}) may not link ${dep} (${dep_layer}): links run one way, "
                        "programs over common over platform")
  endif()
  if(layer STREQUAL "program" AND dep_layer STREQUAL "program")
    get_target_property(top ${target} HV_TOP_FOLDER)
    get_target_property(dep_top ${dep} HV_TOP_FOLDER)
    if(NOT top STREQUAL dep_top)
      message(FATAL_ERROR "${target} (${top}/) may not link ${dep} of another program (${dep_top}/): "
                          "programs meet through interfaces, files and links")
    endif()
  endif()
endfunction()

function(hv_link target)
  cmake_parse_arguments(L "" "" "PUBLIC;PRIVATE;INTERFACE" ${ARGN})
  foreach(scope PUBLIC PRIVATE INTERFACE)
    foreach(dep IN LISTS L_${scope})
      _hv_check_dep(${target} ${dep})
    endforeach()
    if(L_${scope})
      target_link_libraries(${target} ${scope} ${L_${scope}})
    endif()
  endforeach()
endfunction()

# Turns AUTOMOC on for the target when its sources, or the headers under
# `folder` (RECURSE: in its subfolders too), declare a meta-object.
function(hv_enable_moc_if_needed target folder recurse)
  set(files ${ARGN})
  if(recurse)
    file(GLOB_RECURSE headers ${folder}/*.h ${folder}/*.hpp)
  else()
    file(GLOB headers ${folder}/*.h ${folder}/*.hpp)
  endif()
  foreach(f IN LISTS files headers)
    if(NOT IS_ABSOLUTE "${f}")
      set(f ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endif()
    if(EXISTS "${f}" AND NOT IS_DIRECTORY "${f}")
      file(STRINGS "${f}" found REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)")
      if(found)
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
        return()
      endif()
    endif()
  endforeach()
endfunction()

function(hv_component)
  cmake_parse_arguments(C "STATIC;SHARED;INTERFACE_LIBRARY;EXECUTABLE;MOC" "NAME;LAYER"
                        "SOURCES;PUBLIC;PRIVATE;INTERFACE" ${ARGN})
  if(NOT DEFINED HV_LAYER_RANK_${C_LAYER})
    message(FATAL_ERROR "hv_component ${C_NAME}: unknown layer '${C_LAYER}'")
  endif()
  if(C_EXECUTABLE)
    add_executable(${C_NAME} ${C_SOURCES})
  elseif(C_SHARED)
    add_library(${C_NAME} SHARED ${C_SOURCES})
  elseif(C_INTERFACE_LIBRARY)
    add_library(${C_NAME} INTERFACE)
  else()
    add_library(${C_NAME} STATIC ${C_SOURCES})
  endif()
  if(C_MOC)
    set_target_properties(${C_NAME} PROPERTIES AUTOMOC ON)
  elseif(NOT C_INTERFACE_LIBRARY)
    hv_enable_moc_if_needed(${C_NAME} ${CMAKE_CURRENT_SOURCE_DIR} TRUE ${C_SOURCES})
  endif()
  _hv_top_folder(${CMAKE_CURRENT_SOURCE_DIR} top)
  set_target_properties(${C_NAME} PROPERTIES HV_LAYER ${C_LAYER} HV_TOP_FOLDER "${top}")
  hv_link(${C_NAME} PUBLIC ${C_PUBLIC} PRIVATE ${C_PRIVATE} INTERFACE ${C_INTERFACE})
endfunction()
