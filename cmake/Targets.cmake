# What the build settles over all of the project's targets once they are defined.

# Every target defined under <dir> and its subdirectories.
function(lodgeview_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    lodgeview_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# True when <target> has a source or a header beside one that AUTOMOC turns into moc output.
function(lodgeview_has_moc_input target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(found FALSE)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
    get_filename_component(base ${path} NAME_WLE)
    get_filename_component(folder ${path} DIRECTORY)
    foreach(file ${path} ${folder}/${base}.h)
      if(EXISTS ${file})
        file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|\\.moc\"|moc_")
        if(hits)
          set(found TRUE)
          break()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# AUTOMOC only for the targets with moc input. For the others it would make an empty file, and
# its step waits for every library the target links, which holds the target's compiles back.
# Decided at configure time: a Q_OBJECT added to a file of a target that had none links once
# CMake has run again (cmake --preset ..., or any change to a CMakeLists.txt).
function(lodgeview_automoc_where_needed)
  lodgeview_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      lodgeview_has_moc_input(${target} moc)
      if(NOT moc)
        set_target_properties(${target} PROPERTIES AUTOMOC OFF)
      endif()
    endif()
  endforeach()
endfunction()
