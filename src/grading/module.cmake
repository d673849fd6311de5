# The grading module, libvaritask_grading.so: the grading code, the grade command and the scan
# review dialog with its model (window/scan_review.cpp), the results command and dialog (the layer
# src/results adds its own sources), loaded by the program only to grade and to show results
# (src/cli/grading_on_demand.cpp), so that every other command and the window start without OpenCV, poppler and zxing. It holds its own build of
# these sources and nothing of the layers below: those it takes from the program that loads it,
# which exports its own functions for that (src/cli/CMakeLists.txt). The static libraries
# `grading` and `window_scan_review` are the same code for the tests and benchmarks.
# (Only where the program itself is built: the fuzz build takes the grading layer alone.)
if(NOT TARGET Qt6::Widgets OR NOT TARGET CLI11::CLI11)
    return()
endif()
get_filename_component(src ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
get_target_property(grading_sources grading SOURCES)
list(TRANSFORM grading_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
add_library(varitask_grading MODULE
    ${grading_sources}
    ${src}/cli/grade_command.cpp
    ${src}/cli/results_command.cpp
    ${src}/window/scan_review.cpp
    ${src}/app/scan_review_dialog.cpp
    ${src}/app/sheet_view.cpp
    ${src}/app/results_dialog.cpp
    ${src}/app/grading_module.cpp
)
target_include_directories(varitask_grading PRIVATE ${src})
target_include_directories(varitask_grading SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(varitask_grading PRIVATE varitask_warnings opencv_core opencv_imgproc opencv_calib3d
                      PkgConfig::ZXING PkgConfig::POPPLER_CPP PkgConfig::POPPLER PkgConfig::DEFLATE PkgConfig::CRYPTO ZLIB::ZLIB Qt6::Widgets
                      CLI11::CLI11 nlohmann_json::nlohmann_json)
target_compile_definitions(varitask_grading PRIVATE ZX_USE_UTF8)
# Beside the program in the build folder; under lib/varitask when installed.
set_target_properties(varitask_grading PROPERTIES
    PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/src/cli)
install(TARGETS varitask_grading LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/varitask)
