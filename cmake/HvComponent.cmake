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
# (Qt6::Core, Threads::Threads, ...) stops the configuration.
#
# Tests and benchmarks are not components. A test (hv_add_test, which calls
# hv_test_links) and a benchmark (a program that links benchmark::benchmark)
# belong to the component whose folder holds theirs, and may link what that
# component may link, that component itself, and testing.
#
# Includes: a component's include/ folder is its public face; its other
# folders (its source folder, src/, tests/, ...) are private to it, to the
# other components declared in the same folder, and to the tests and
# benchmarks under it. At the end of the configuration every target of the
# tree is checked: an include directory it has, of its own or from what it
# links, that lies in another component's private folder, and a quoted
# `#include "../..."` of its sources' folders that reaches into one, stop the
# configuration. A fuzz target may reach the private folders it names
# (hv_fuzz_target PRIVATE_INCLUDES: the internals it feeds).
#
#   hv_component(NAME target LAYER layer
#                [STATIC | SHARED | INTERFACE_LIBRARY | EXECUTABLE]
#                [SOURCES file...]
#                [PUBLIC dep...] [PRIVATE dep...] [INTERFACE dep...])
#   hv_link(target PUBLIC|PRIVATE|INTERFACE dep...)   later links, same check
#   hv_test_links(target dep...)   the links of a test, checked at the end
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
  set_target_properties(${C_NAME} PROPERTIES HV_LAYER ${C_LAYER} HV_TOP_FOLDER "${top}"
                                             HV_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY HV_COMPONENTS ${C_NAME})
  hv_link(${C_NAME} PUBLIC ${C_PUBLIC} PRIVATE ${C_PRIVATE} INTERFACE ${C_INTERFACE})
endfunction()

# Links a test to its libraries; they are checked at the end of the
# configuration, when every component is declared (a test of a lower layer
# is declared before testing/).
function(hv_test_links target)
  set_property(TARGET ${target} APPEND PROPERTY HV_TEST_LIBS ${ARGN})
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# --- the checks at the end of the configuration ------------------------------

# The source tree's path of a file or folder, for messages.
function(_hv_rel path out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

# Whether `path` is `folder` or lies under it.
function(_hv_under path folder out)
  string(FIND "${path}/" "${folder}/" pos)
  if(pos EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The folder of the component that owns `path` (the deepest component folder
# that holds it; "" for none), and whether `path` is private to it.
function(_hv_owner path out_folder out_private)
  get_property(memo GLOBAL PROPERTY "_HV_OWNER_${path}")
  if(memo)
    list(GET memo 0 best)
    list(GET memo 1 private)
    if(best STREQUAL "-")
      set(best "")
    endif()
    set(${out_folder} "${best}" PARENT_SCOPE)
    set(${out_private} ${private} PARENT_SCOPE)
    return()
  endif()
  get_property(folders GLOBAL PROPERTY _HV_FOLDERS)
  set(best "")
  set(best_len -1)
  foreach(f IN LISTS folders)
    _hv_under("${path}" "${f}" in)
    string(LENGTH "${f}" len)
    if(in AND len GREATER best_len)
      set(best "${f}")
      set(best_len ${len})
    endif()
  endforeach()
  set(private FALSE)
  if(best)
    get_filename_component(name "${best}" NAME)
    _hv_under("${path}" "${best}/include" public)
    if(NOT public AND NOT name STREQUAL "include")
      set(private TRUE)
    endif()
  endif()
  if(best)
    set_property(GLOBAL PROPERTY "_HV_OWNER_${path}" "${best};${private}")
  else()
    set_property(GLOBAL PROPERTY "_HV_OWNER_${path}" "-;${private}")
  endif()
  set(${out_folder} "${best}" PARENT_SCOPE)
  set(${out_private} ${private} PARENT_SCOPE)
endfunction()

function(_hv_all_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _hv_all_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The include directories a target compiles with: its own and, through
# everything it links (transitively), their public ones.
function(_hv_include_dirs target out)
  get_target_property(dirs ${target} INCLUDE_DIRECTORIES)
  if(NOT dirs)
    set(dirs "")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(dirs "")
  endif()
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  get_target_property(own_interface ${target} INTERFACE_LINK_LIBRARIES)
  if(own_interface)
    list(APPEND queue ${own_interface})
  endif()
  set(seen "")
  while(queue)
    list(POP_FRONT queue dep)
    if(NOT TARGET "${dep}" OR dep IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${dep})
    get_target_property(imported ${dep} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(d ${dep} INTERFACE_INCLUDE_DIRECTORIES)
    if(d)
      list(APPEND dirs ${d})
    endif()
    get_target_property(l ${dep} INTERFACE_LINK_LIBRARIES)
    if(l)
      list(APPEND queue ${l})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

set(_HV_PRIVATE_RULE "a component shows only its include/ folder; its other folders are for it, the components beside it and its tests")

function(_hv_check_include_dirs target)
  get_target_property(tf ${target} SOURCE_DIR)
  get_target_property(allowed ${target} HV_PRIVATE_REACH)
  if(NOT allowed)
    set(allowed "")
  endif()
  set(reach "")
  foreach(a IN LISTS allowed)
    cmake_path(NORMAL_PATH a OUTPUT_VARIABLE a)
    string(REGEX REPLACE "/$" "" a "${a}")
    list(APPEND reach "${a}")
  endforeach()
  _hv_include_dirs(${target} dirs)
  foreach(d IN LISTS dirs)
    if(d MATCHES "^\\$<" OR NOT IS_ABSOLUTE "${d}")
      continue()
    endif()
    cmake_path(NORMAL_PATH d)
    string(REGEX REPLACE "/$" "" d "${d}")
    _hv_owner("${d}" folder private)
    if(NOT private OR "${d}" IN_LIST reach)
      continue()
    endif()
    _hv_under("${tf}" "${folder}" own)
    if(NOT own)
      _hv_rel("${tf}" tf_rel)
      _hv_rel("${d}" d_rel)
      get_property(comp GLOBAL PROPERTY _HV_FOLDER_COMPONENT_${folder})
      message(SEND_ERROR "${target} (${tf_rel}/) may not include ${d_rel}/, a private folder of ${comp}: "
                          "${_HV_PRIVATE_RULE}")
    endif()
  endforeach()
endfunction()

# The quoted includes with a folder part in the C++ files of `dir`: each must
# not reach a private file of a component that does not own `dir`.
function(_hv_check_include_lines dir)
  file(GLOB files LIST_DIRECTORIES false ${dir}/*.cpp ${dir}/*.cc ${dir}/*.h ${dir}/*.hpp)
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/[^\"]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" name "${line}")
      if(IS_ABSOLUTE "${name}")
        set(p "${name}")
      else()
        set(p "${dir}/${name}")
      endif()
      cmake_path(NORMAL_PATH p)
      if(NOT EXISTS "${p}")
        continue() # found through an include directory, which the other check sees
      endif()
      _hv_owner("${p}" folder private)
      if(NOT private)
        continue()
      endif()
      _hv_under("${dir}" "${folder}" own)
      if(NOT own)
        _hv_rel("${f}" f_rel)
        _hv_rel("${p}" p_rel)
        get_property(comp GLOBAL PROPERTY _HV_FOLDER_COMPONENT_${folder})
        message(SEND_ERROR "${f_rel} includes ${p_rel}, a private file of ${comp}: ${_HV_PRIVATE_RULE}")
      endif()
    endforeach()
  endforeach()
endfunction()

# The links of a test or benchmark: what the component of its folder may
# link, the components of that folder themselves, and testing.
function(_hv_check_test_links target kind libs)
  get_target_property(tf ${target} SOURCE_DIR)
  _hv_owner("${tf}" folder private)
  if(NOT folder)
    return() # in no component's folder: nothing to belong to
  endif()
  get_property(comps GLOBAL PROPERTY _HV_FOLDER_COMPONENTS_${folder})
  set(rank 0)
  foreach(c IN LISTS comps)
    get_target_property(l ${c} HV_LAYER)
    if(HV_LAYER_RANK_${l} GREATER rank)
      set(rank ${HV_LAYER_RANK_${l}})
      set(layer ${l})
      set(comp ${c})
    endif()
  endforeach()
  _hv_top_folder(${tf} top)
  foreach(dep IN LISTS libs)
    if(dep MATCHES "::" OR dep MATCHES "^\\$<" OR dep MATCHES "^-" OR dep IN_LIST CMAKE_DL_LIBS)
      continue()
    endif()
    if(NOT TARGET ${dep})
      message(SEND_ERROR "${target} (a ${kind} of ${comp}) links '${dep}', which is no target of the tree")
    endif()
    get_target_property(dep_layer ${dep} HV_LAYER)
    if(NOT dep_layer)
      continue()
    endif()
    get_target_property(dep_folder ${dep} HV_FOLDER)
    _hv_under("${dep_folder}" "${folder}" own)
    set(dep_rank ${HV_LAYER_RANK_${dep_layer}})
    if(own OR dep_layer STREQUAL "testing" OR dep_rank LESS rank)
      continue()
    endif()
    if(dep_rank GREATER rank)
      message(SEND_ERROR "${target} (a ${kind} of ${comp}, ${layer}) may not link ${dep} (${dep_layer}): "
                          "tests and benchmarks link their own component, what it may link, and testing")
    endif()
    get_target_property(dep_top ${dep} HV_TOP_FOLDER)
    if(layer STREQUAL "program" AND NOT top STREQUAL dep_top)
      message(SEND_ERROR "${target} (a ${kind} of ${comp}) may not link ${dep} of another program (${dep_top}/): "
                          "tests and benchmarks link their own component, what it may link, and testing")
    endif()
  endforeach()
endfunction()

function(_hv_check_tree)
  get_property(components GLOBAL PROPERTY HV_COMPONENTS)
  set(folders "")
  foreach(c IN LISTS components)
    get_target_property(f ${c} HV_FOLDER)
    get_property(known GLOBAL PROPERTY _HV_FOLDER_COMPONENT_${f})
    if(NOT known)
      set_property(GLOBAL PROPERTY _HV_FOLDER_COMPONENT_${f} ${c})
      list(APPEND folders "${f}")
    endif()
    set_property(GLOBAL APPEND PROPERTY _HV_FOLDER_COMPONENTS_${f} ${c})
  endforeach()
  set_property(GLOBAL PROPERTY _HV_FOLDERS ${folders})

  _hv_all_targets(${PROJECT_SOURCE_DIR} targets)
  set(scanned "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
      continue()
    endif()
    _hv_check_include_dirs(${t})
    get_target_property(test_libs ${t} HV_TEST_LIBS)
    get_target_property(links ${t} LINK_LIBRARIES)
    if(test_libs)
      _hv_check_test_links(${t} test "${test_libs}")
    elseif(links AND (links MATCHES "(^|;)benchmark::benchmark(_main)?(;|$)"))
      _hv_check_test_links(${t} benchmark "${links}")
    endif()
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(td ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    foreach(s IN LISTS sources)
      if(s MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${s}")
        set(s "${td}/${s}")
      endif()
      get_filename_component(sd "${s}" DIRECTORY)
      cmake_path(NORMAL_PATH sd)
      string(REGEX REPLACE "/$" "" sd "${sd}")
      _hv_under("${sd}" "${PROJECT_SOURCE_DIR}" in_tree)
      if(in_tree AND NOT sd IN_LIST scanned)
        list(APPEND scanned "${sd}")
        _hv_check_include_lines("${sd}")
      endif()
    endforeach()
  endforeach()
endfunction()

# Once per configuration, at the end of the top folder.
get_property(_hv_deferred GLOBAL PROPERTY _HV_CHECK_DEFERRED)
if(NOT _hv_deferred)
  set_property(GLOBAL PROPERTY _HV_CHECK_DEFERRED TRUE)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _hv_check_tree)
endif()
