# quorvex_target(<target>): our code's warnings and include root.
# Third-party headers come in as SYSTEM includes through imported targets,
# so -Werror applies to our code only.
function(quorvex_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
