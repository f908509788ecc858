# Precompiled headers: the standard library's, Qt's and GoogleTest's headers are parsed once per
# build into five headers, each made by one target (its donor) and reused by every target of its
# kind. GCC loads a precompiled header only when the -fpic/-fpie setting is the one it was made
# with and every macro defined on the donor's command line is defined alike (a target may define
# more, if the headers do not use them); otherwise it warns (-Winvalid-pch) and parses the
# headers instead. clang, under the same conditions, stops with an error. So the kinds follow
# what a target links itself:
#   test_widgets  test programs with QtTestMain.cpp's main: GoogleTest, Qt Widgets
#   test          every other test program: GoogleTest (made by a test program without Qt)
#   widgets       libraries and programs that link Qt Widgets or Qt WebEngine Widgets
#   qtcore        those that link another Qt module (the cores: Qt Core at most)
#   std           the rest: the standard library (made by a library without Qt)
# A target that gets Qt only through another target gets a header without Qt, never one with a
# module it does not link itself (the cores stay free of Qt Widgets: tests/check_cores.sh).

set(lodgeview_pch_std <algorithm> <atomic> <chrono> <filesystem> <functional> <map> <memory>
  <mutex> <optional> <stdexcept> <string> <thread> <vector>)
set(lodgeview_pch_qtcore ${lodgeview_pch_std} <QByteArray> <QCoreApplication> <QObject> <QString> <QTimer>)
set(lodgeview_pch_widgets ${lodgeview_pch_qtcore} <QApplication> <QImage> <QLabel> <QMouseEvent>
  <QPainter> <QScreen> <QVBoxLayout> <QWidget>)
set(lodgeview_pch_test ${lodgeview_pch_std} <gtest/gtest.h> <gmock/gmock.h>)
set(lodgeview_pch_test_widgets ${lodgeview_pch_test} <QApplication> <QLabel> <QScreen> <QTimer> <QWidget>)

# The kind of precompiled header for <target>, empty for a target without C++ sources.
function(lodgeview_pch_kind target out)
  get_target_property(type ${target} TYPE)
  get_target_property(sources ${target} SOURCES)
  get_target_property(links ${target} LINK_LIBRARIES)
  set(kind "")
  if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
     AND sources MATCHES "\\.(cpp|cc|cxx)(;|$)")
    if(NOT links)
      set(links "")
    endif()
    if("lodgeview_qt_test_main" IN_LIST links)
      set(kind test_widgets)
    elseif("GTest::gtest" IN_LIST links)
      set(kind test)
    elseif("Qt6::Widgets" IN_LIST links OR "Qt6::WebEngineWidgets" IN_LIST links)
      set(kind widgets)
    elseif(links MATCHES "(^|;)Qt6::")
      set(kind qtcore)
    else()
      set(kind std)
    endif()
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# Gives every target defined so far the precompiled header of its kind. <kind>=<donor>...
# names the target that makes each kind's header.
function(lodgeview_precompile_headers)
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 kind)
    list(GET pair 1 donor)
    if(NOT TARGET ${donor})
      message(FATAL_ERROR "The precompiled header ${kind} has no donor: ${donor} is not a target")
    endif()
    set(donor_${kind} ${donor})
    list(APPEND donors ${donor})
    list(TRANSFORM lodgeview_pch_${kind} PREPEND "$<$<COMPILE_LANGUAGE:CXX>:" OUTPUT_VARIABLE headers)
    list(TRANSFORM headers APPEND ">")
    target_precompile_headers(${donor} PRIVATE ${headers})
  endforeach()
  lodgeview_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    lodgeview_pch_kind(${target} kind)
    if(NOT kind)
      continue()
    endif()
    if(NOT target IN_LIST donors)
      target_precompile_headers(${target} REUSE_FROM ${donor_${kind}})
    endif()
    # Programs compile -fPIC as libraries and Qt's programs do: one header serves both.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_compile_options(${target} PRIVATE -fPIC)
    endif()
  endforeach()
endfunction()
