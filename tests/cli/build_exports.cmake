# `varitask build` with its exports, end to end; run as
#   cmake -DVARITASK=... -DBLOCK=reference.zbk -DWORK=folder -DCASE=name -P build_exports.cmake
# Each case starts from an empty working folder and fails with a message saying what went wrong.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{QT_QPA_PLATFORM} offscreen)
set(tasks 1,2,3,4,5,6,7,8,9,10,11)

function(run_build)
    execute_process(COMMAND ${VARITASK} build --block ${BLOCK} --tasks ${tasks} --seed 5 --date 21.12.2005
                            --workdir ${WORK} ${ARGN}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(rc ${rc} PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_refused message)
    if(rc EQUAL 0)
        message(FATAL_ERROR "not refused:\n${out}")
    endif()
    string(FIND "${err}" "${message}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the message does not say \"${message}\":\n${err}")
    endif()
endfunction()

# Every name in the working folder (its pictures folder included), sorted, as one list.
function(names_in result)
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${WORK} ${WORK}/*)
    list(SORT found)
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

function(expect_names)
    names_in(found)
    set(expected ${ARGN})
    list(SORT expected)
    if(NOT "${found}" STREQUAL "${expected}")
        message(FATAL_ERROR "the working folder holds\n  ${found}\nnot\n  ${expected}")
    endif()
endfunction()

# The key entries of a variant document's answers part: the cells that hold letters or nothing.
function(html_keys file result)
    file(STRINGS ${file} lines REGEX "^<td>[A-J]*</td>\r?$")
    set(keys)
    foreach(line ${lines})
        string(REGEX REPLACE "^<td>([A-J]*)</td>\r?$" "\\1" key "${line}")
        list(APPEND keys "k${key}")
    endforeach()
    set(${result} "${keys}" PARENT_SCOPE)
endfunction()

if(CASE STREQUAL "written")
    # Same seed, same variants: the CSV key is the key of the HTML documents.
    run_build(--variants 2 --pdf ${WORK}/s.pdf --moodle ${WORK}/s.xml --key-csv ${WORK}/s.csv)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "refused: ${err}")
    endif()
    if(NOT out MATCHES "kro2\\.html\n${WORK}/s\\.pdf\n${WORK}/s_otv\\.pdf\n${WORK}/s\\.xml\n${WORK}/s\\.csv\n$")
        message(FATAL_ERROR "the exports are not listed last:\n${out}")
    endif()
    file(STRINGS ${WORK}/s.csv rows)
    list(LENGTH rows count)
    if(NOT count EQUAL 23)
        message(FATAL_ERROR "s.csv has ${count} lines, not a header and 2 x 11 rows")
    endif()
    foreach(n 1 2)
        html_keys(${WORK}/kro${n}.html expected)
        set(keys)
        foreach(row ${rows})
            if(row MATCHES "^${n},[0-9]+,([A-J]*),")
                list(APPEND keys "k${CMAKE_MATCH_1}")
            endif()
        endforeach()
        if(NOT "${keys}" STREQUAL "${expected}")
            message(FATAL_ERROR "variant ${n}: the CSV keys ${keys} are not the HTML keys ${expected}")
        endif()
    endforeach()
    execute_process(COMMAND pdftotext -f 1 -l 1 ${WORK}/s.pdf - OUTPUT_VARIABLE page RESULT_VARIABLE pdf_rc)
    if(pdf_rc EQUAL 0 AND NOT page MATCHES "^Вариант теста1 \\* \\* \\* 21\\.12\\.2005\n")
        message(FATAL_ERROR "the PDF does not begin with the first variant's title:\n${page}")
    endif()
    file(READ ${WORK}/s.xml bank)
    if(NOT bank MATCHES "<text>\\$course\\$/top/reference/Задание 9</text>")
        message(FATAL_ERROR "the bank's categories are not named after the block")
    endif()

elseif(CASE STREQUAL "unwritable_path")
    # Refused before the press: no document, no picture, and the other exports leave nothing.
    run_build(--variants 2 --moodle ${WORK}/ok.xml --pdf ${WORK}/missing/s.pdf)
    expect_refused("${WORK}/missing/s.pdf cannot be written")
    expect_names()

elseif(CASE STREQUAL "same_file")
    run_build(--moodle ${WORK}/a.xml --key-csv ${WORK}/./a.xml)
    expect_refused("--moodle and --key-csv name the same file")
    run_build(--pdf ${WORK}/a.pdf --key-csv ${WORK}/a_otv.pdf)
    expect_refused("--pdf (its key) and --key-csv name the same file")
    expect_names()

elseif(CASE STREQUAL "refused_press")
    # The second variant cannot be written: the first stays, and no export of the series is left.
    file(MAKE_DIRECTORY ${WORK}/kro2.html)
    run_build(--variants 3 --pdf ${WORK}/s.pdf --moodle ${WORK}/s.xml --key-csv ${WORK}/s.csv)
    expect_refused("kro2.html cannot be written")
    names_in(found)
    list(FILTER found INCLUDE REGEX "^(\\.?s\\.|kro1\\.html)")
    if(NOT "${found}" STREQUAL "kro1.html")
        message(FATAL_ERROR "after the refused press the folder holds ${found}")
    endif()

elseif(CASE STREQUAL "jobs")
    # One thread or eight: the same files, byte for byte (the PDF's text: its creation date moves).
    foreach(jobs 1 8)
        file(MAKE_DIRECTORY ${WORK}/j${jobs})
        execute_process(COMMAND ${VARITASK} build --block ${BLOCK} --tasks ${tasks} --seed 9 --date 21.12.2005
                                --variants 7 --jobs ${jobs} --workdir ${WORK}/j${jobs}
                                --pdf ${WORK}/j${jobs}/s.pdf --moodle ${WORK}/j${jobs}/s.xml
                                --key-csv ${WORK}/j${jobs}/s.csv
                        RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "--jobs ${jobs} refused: ${err}")
        endif()
    endforeach()
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${WORK}/j1 ${WORK}/j1/*)
    list(FILTER files EXCLUDE REGEX "\\.pdf$")
    list(LENGTH files count)
    if(count LESS 10)
        message(FATAL_ERROR "only ${files} written")
    endif()
    foreach(name ${files})
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/j1/${name} ${WORK}/j8/${name}
                        RESULT_VARIABLE differ)
        if(NOT differ EQUAL 0)
            message(FATAL_ERROR "${name} differs between --jobs 1 and --jobs 8")
        endif()
    endforeach()
    foreach(pdf s.pdf s_otv.pdf)
        execute_process(COMMAND pdftotext ${WORK}/j1/${pdf} - OUTPUT_VARIABLE one RESULT_VARIABLE pdf_rc)
        execute_process(COMMAND pdftotext ${WORK}/j8/${pdf} - OUTPUT_VARIABLE eight)
        if(pdf_rc EQUAL 0 AND NOT one STREQUAL eight)
            message(FATAL_ERROR "${pdf} reads differently with --jobs 1 and --jobs 8")
        endif()
    endforeach()

elseif(CASE STREQUAL "start_and_seed")
    # Without --seed the press reports the seed it drew; with it, the series is built again, and
    # --start K builds variant K of it alone.
    execute_process(COMMAND ${VARITASK} build --block ${BLOCK} --tasks 1,2,3 --date 21.12.2005 --variants 4
                            --workdir ${WORK}/series
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "^seed ([0-9]+)\n")
        message(FATAL_ERROR "no seed reported (${rc}):\n${out}${err}")
    endif()
    set(seed ${CMAKE_MATCH_1})
    execute_process(COMMAND ${VARITASK} build --block ${BLOCK} --tasks 1,2,3 --date 21.12.2005 --variants 1
                            --start 3 --seed ${seed} --workdir ${WORK}/alone
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "^seed ${seed}\n.*/kro3\\.html\n$")
        message(FATAL_ERROR "--start 3 wrote (${rc}):\n${out}${err}")
    endif()
    if(EXISTS ${WORK}/alone/kro1.html)
        message(FATAL_ERROR "--start 3 also wrote kro1.html")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/series/kro3.html ${WORK}/alone/kro3.html
                    RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "variant 3 alone is not variant 3 of the series")
    endif()

else()
    message(FATAL_ERROR "no case ${CASE}")
endif()
