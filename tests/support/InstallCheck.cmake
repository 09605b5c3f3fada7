# Installs the build into a scratch prefix and checks that the application,
# the desktop-search plug-in and the clip file type are all there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${result}")
endif()
file(GLOB_RECURSE plugin ${PREFIX}/*/kfilemetadata_reelquillextractor.so)
file(GLOB_RECURSE app ${PREFIX}/bin/reelquill)
file(GLOB_RECURSE mime ${PREFIX}/share/mime/packages/reelquill-clip.xml)
file(REMOVE_RECURSE ${PREFIX})
if(NOT plugin)
  message(FATAL_ERROR "the desktop-search plug-in was not installed")
endif()
if(NOT app OR NOT mime)
  message(FATAL_ERROR "the application or the clip file type was not installed")
endif()
