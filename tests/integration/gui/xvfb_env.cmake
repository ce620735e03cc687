# ZT_XVFB_ENV: the environment of a test run through run_xvfb.sh. LeakSanitizer reads
# lsan.supp, which names the GL driver's libraries; in the sanitizer build the driver is
# preloaded (after the sanitizer's runtime) so that it stays loaded and its frames keep their
# names until the leak check at exit.
set(ZT_XVFB_ENV "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0")
if(ZT_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so OUTPUT_VARIABLE zt_asan_lib
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(zt_gl_preload ${zt_asan_lib})
  foreach(lib libGLX_mesa.so.0 libGL.so.1)
    find_file(zt_gl_${lib} ${lib} PATHS /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu NO_DEFAULT_PATH)
    if(zt_gl_${lib})
      string(APPEND zt_gl_preload ":${zt_gl_${lib}}")
    endif()
  endforeach()
  file(GLOB zt_gl_drivers /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so)
  foreach(driver IN LISTS zt_gl_drivers)
    string(APPEND zt_gl_preload ":${driver}")
  endforeach()
  list(APPEND ZT_XVFB_ENV "ZT_GL_PRELOAD=${zt_gl_preload}")
endif()
