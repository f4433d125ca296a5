# Shared settings, linked by every target.
add_library(nl_settings INTERFACE)
target_compile_options(nl_settings INTERFACE -Wall -Wextra)
if(NL_SANITIZE)
  target_compile_options(nl_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(nl_settings INTERFACE -fsanitize=address,undefined)
endif()
