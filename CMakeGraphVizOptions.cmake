# What `make graph` draws: our libraries and programs and the links between
# them. Outside libraries (Qt, Boost, wx, GTest...), the tests, the benchmarks
# and the test-only helpers are left out so the layers stay readable.
set(GRAPHVIZ_GRAPH_NAME "Pixolune targets")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS
  ".*_test$"
  ".*_bench$"
  "^bgfx_gl_.+"
  "^pixolune_process_runner$"
  "^pixolune_sdk_client$"
  "^pixolune_ui_resource_objects$"
  "^pixolune_ui_shots$"
  "^pixolune_bench_support$"
  "^pixolune_x_windows$"
  "^update_script_stand_in$"
  "^frame_fuzz$"
  "^clipboard_reader$"
  "^Threads::Threads$"
)
