# The warnings every target of ours is built with; the WebAssembly build,
# which runs its own compiler, takes the same list.
set(PAGINEX_WARNING_FLAGS
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough -Wformat=2)
if(PAGINEX_WERROR)
  list(APPEND PAGINEX_WARNING_FLAGS -Werror)
endif()

function(paginex_warnings target)
  target_compile_options(${target} PRIVATE ${PAGINEX_WARNING_FLAGS})
endfunction()
