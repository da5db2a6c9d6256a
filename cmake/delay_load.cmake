# System DLLs that the window needs only once it is shown or the user asks for something (dropped
# files, the notification icon, the open and save dialogs, the restart as administrator, the
# session's lock and unlock) are loaded
# at their first call rather than with the program: under Wine loading shell32, ole32 and comdlg32
# up front adds a tenth to the time until the window shows (bench/README.md, startup).
#
# ulmora_delay_loaded(NAME) makes the target ulmora_delayed_NAME, to link in place of NAME. MSVC
# has /DELAYLOAD; MinGW's delay-import library is made by dlltool from cmake/delayload/NAME.def,
# which lists the functions called: a call to one not listed there fails at the link.
function(ulmora_delay_loaded name)
  set(target ulmora_delayed_${name})
  if(MINGW)
    set(def ${PROJECT_SOURCE_DIR}/cmake/delayload/${name}.def)
    set(dir ${CMAKE_BINARY_DIR}/delayload)
    set(lib ${dir}/lib${name}_delay.a)
    find_program(ULMORA_DLLTOOL NAMES ${CMAKE_DLLTOOL} x86_64-w64-mingw32-dlltool dlltool REQUIRED)
    file(MAKE_DIRECTORY ${dir})
    add_custom_command(OUTPUT ${lib}
      COMMAND ${ULMORA_DLLTOOL} --input-def ${def} --dllname ${name}.dll --output-delaylib ${lib}
              --temp-prefix ${dir}/${name}
      DEPENDS ${def} VERBATIM)
    add_custom_target(${target}_lib DEPENDS ${lib})
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${lib})
    add_dependencies(${target} ${target}_lib)
  elseif(MSVC)
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${name} delayimp)
    target_link_options(${target} INTERFACE /DELAYLOAD:${name}.dll)
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${name})
  endif()
endfunction()
