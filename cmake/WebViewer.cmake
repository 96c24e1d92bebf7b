# The web viewer: the core compiled to WebAssembly together with the
# browser's platform, for the pages `paginex build --html` writes. It needs
# clang with the wasm32 target, wasm-ld (lld) and wasm-opt (binaryen); when
# one is missing the rest of the build goes on without it.
#
# paginex_web_module(OUTPUT SOURCES...) sets OUTPUT to the module's path, or
# to "" when the web viewer is left out.

find_program(PAGINEX_WASM_CXX NAMES clang++ clang++-14)
find_program(PAGINEX_WASM_LD NAMES wasm-ld wasm-ld-14)
find_program(PAGINEX_WASM_OPT NAMES wasm-opt)

option(PAGINEX_WEB_VIEWER "Build the web viewer when its tools are there" ON)

function(paginex_web_viewer_missing result)
  set(${result} "" PARENT_SCOPE)
  if(NOT PAGINEX_WEB_VIEWER)
    set(${result} "PAGINEX_WEB_VIEWER is OFF" PARENT_SCOPE)
    return()
  endif()
  foreach(tool PAGINEX_WASM_CXX PAGINEX_WASM_LD PAGINEX_WASM_OPT)
    if(NOT ${tool})
      set(${result} "${tool} not found" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  execute_process(
    COMMAND ${PAGINEX_WASM_CXX} --target=wasm32 -ffreestanding -fsyntax-only -x c++ -
    INPUT_FILE /dev/null RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(failed)
    set(${result} "${PAGINEX_WASM_CXX} cannot compile for wasm32" PARENT_SCOPE)
  endif()
endfunction()

function(paginex_web_module output)
  paginex_web_viewer_missing(missing)
  if(missing)
    message(STATUS "Web viewer left out (${missing}): paginex build --html will not work")
    set(${output} "" PARENT_SCOPE)
    return()
  endif()
  set(dir ${PROJECT_BINARY_DIR}/web)
  # No standard library: the core's two tiny headers stand in for <cstdint>
  # and <cstddef>. Link-time optimisation sees the whole program, so the
  # calls through Platform become direct calls and Asyncify has few to
  # instrument.
  set(flags --target=wasm32 -std=c++20 -Os -flto -fvisibility=hidden -fwhole-program-vtables
      -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics -nostdinc++
      -isystem ${PAGINEX_CORE_STD_DIR} -I${PAGINEX_CORE_DIR} -I${PROJECT_SOURCE_DIR}/src
      ${PAGINEX_WARNING_FLAGS})
  set(objects)
  foreach(source ${ARGN})
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
    string(REGEX REPLACE "[/.]" "_" name ${name})
    set(object ${dir}/${name}.o)
    set(extra)
    if(source MATCHES "/runtime\\.cpp$")
      set(extra -fno-builtin)  # or its loops would become calls of themselves
    endif()
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${PAGINEX_WASM_CXX} ${flags} ${extra} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source} DEPFILE ${object}.d
      COMMENT "Compiling ${name} for WebAssembly" VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  # The three waits may suspend the module until a key or a tick comes.
  add_custom_command(
    OUTPUT ${dir}/viewer.wasm
    COMMAND ${PAGINEX_WASM_LD} --no-entry --strip-all --lto-O2 -z stack-size=65536
            ${objects} -o ${dir}/viewer-linked.wasm
    COMMAND ${PAGINEX_WASM_OPT} -Os --asyncify
            --pass-arg=asyncify-imports@env.wait_key,env.peek_key,env.read_ticks
            ${dir}/viewer-linked.wasm -o ${dir}/viewer.wasm
    DEPENDS ${objects}
    COMMENT "Linking the web viewer" VERBATIM)
  set(${output} ${dir}/viewer.wasm PARENT_SCOPE)
endfunction()
