# The game as a web page (make web): wrenchy.js, wrenchy.wasm and wrenchy.data (the packed assets
# and the font) beside our own index.html, in WRENCHY_WEB_OUT.
set(WRENCHY_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "Folder the web page is written to")
find_file(WRENCHY_FONT DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# CMake would mangle the $ of these names on the command line; emcc reads the list from a file.
file(WRITE "${CMAKE_BINARY_DIR}/library_funcs.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]")
target_compile_definitions(wrenchy PRIVATE WRENCHY_ASSET_DIR="/assets")
set_target_properties(wrenchy PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${WRENCHY_WEB_OUT}" SUFFIX ".js")
target_link_options(wrenchy PRIVATE
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_funcs.json"
  "-sEXPORTED_FUNCTIONS=_main,_wrenchy_hook_state,_wrenchy_hook_world_to_screen,_wrenchy_hook_press_point,_wrenchy_hook_dismiss_point,_wrenchy_hook_button"
  "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${WRENCHY_FONT}@/assets/fonts/DejaVuSans-Bold.ttf")
# Relink when an asset changes: they are packed into wrenchy.data at link time.
file(GLOB_RECURSE WRENCHY_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_property(TARGET wrenchy APPEND PROPERTY LINK_DEPENDS ${WRENCHY_ASSET_FILES})
configure_file("${CMAKE_SOURCE_DIR}/web/index.html" "${WRENCHY_WEB_OUT}/index.html" COPYONLY)
# The loading screen shows the title screen's tractor before the packed assets arrive.
foreach(image tractor_body wheel_back wheel_front)
  configure_file("${CMAKE_SOURCE_DIR}/assets/images/${image}.svg" "${WRENCHY_WEB_OUT}/loading/${image}.svg" COPYONLY)
endforeach()
