# The game as a web page (make web): wrenchy.js, wrenchy.wasm and wrenchy.data (the packed assets
# and the font) beside our own index.html, the app manifest, its icons and the offline worker, in
# WRENCHY_WEB_OUT; the target wrenchy_page builds all of it.
set(WRENCHY_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "Folder the web page is written to")
find_file(WRENCHY_FONT DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# CMake would mangle the $ of these names on the command line; emcc reads the list from a file.
file(WRITE "${CMAKE_BINARY_DIR}/library_funcs.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]")
target_compile_definitions(wrenchy PRIVATE WRENCHY_ASSET_DIR="/assets")
set_target_properties(wrenchy PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${WRENCHY_WEB_OUT}" SUFFIX ".js")
# The assets as the page carries them (tools/web/stage_assets.py): Ogg sounds, the font cut down.
set(WRENCHY_WEB_ASSETS "${CMAKE_BINARY_DIR}/page-assets")
file(GLOB_RECURSE WRENCHY_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
add_custom_command(OUTPUT "${WRENCHY_WEB_ASSETS}.stamp"
  COMMAND python3 "${CMAKE_SOURCE_DIR}/tools/web/stage_assets.py" "${CMAKE_SOURCE_DIR}/assets" "${WRENCHY_FONT}" "${WRENCHY_WEB_ASSETS}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${WRENCHY_WEB_ASSETS}.stamp"
  DEPENDS ${WRENCHY_ASSET_FILES} "${WRENCHY_FONT}" "${CMAKE_SOURCE_DIR}/tools/web/stage_assets.py"
  COMMENT "Packing the assets for the page" VERBATIM)
add_custom_target(wrenchy_web_assets DEPENDS "${WRENCHY_WEB_ASSETS}.stamp")
add_dependencies(wrenchy wrenchy_web_assets)
# Relink when an asset changes: they are packed into wrenchy.data at link time.
set_property(TARGET wrenchy APPEND PROPERTY LINK_DEPENDS "${WRENCHY_WEB_ASSETS}.stamp" "${CMAKE_SOURCE_DIR}/web/device_pixels.js")
# Linked for size too, but at -Os: wasm-opt's -Oz passes made the start (the title's pictures
# decoded) three times as slow for 14 KB less gzipped.
target_link_options(wrenchy PRIVATE
  -Os
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_funcs.json"
  "-sEXPORTED_FUNCTIONS=_main,_wrenchy_hook_state,_wrenchy_hook_world_to_screen,_wrenchy_hook_press_point,_wrenchy_hook_dismiss_point,_wrenchy_hook_button"
  "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,callMain,FS,addRunDependency,removeRunDependency"
  # The rasters kept in the browser's storage between starts (the page mounts the folder).
  -lidbfs.js
  "SHELL:--preload-file ${WRENCHY_WEB_ASSETS}@/assets"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/device_pixels.js")
# The page around the game (tools/web/pack_page.py): the loading screen's tractor, the icons, the
# manifest, the worker, the files' table and version, and a gzipped copy of each file.
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/page.stamp"
  COMMAND python3 "${CMAKE_SOURCE_DIR}/tools/web/pack_page.py" "${CMAKE_SOURCE_DIR}/web" "${CMAKE_SOURCE_DIR}/assets/images" "${WRENCHY_WEB_OUT}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/page.stamp"
  DEPENDS wrenchy "${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_SOURCE_DIR}/web/sw.js" "${CMAKE_SOURCE_DIR}/web/manifest.webmanifest"
    "${CMAKE_SOURCE_DIR}/tools/web/pack_page.py" "${CMAKE_SOURCE_DIR}/assets/images/title.svg" "${CMAKE_SOURCE_DIR}/assets/images/tractor_body.svg"
    "${CMAKE_SOURCE_DIR}/assets/images/wheel_back.svg" "${CMAKE_SOURCE_DIR}/assets/images/wheel_front.svg"
  COMMENT "Finishing the page" VERBATIM)
add_custom_target(wrenchy_page ALL DEPENDS "${CMAKE_BINARY_DIR}/page.stamp")
