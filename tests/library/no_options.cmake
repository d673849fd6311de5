# A shipped block built without answer options: every task of a kind the builder writes must build
# as it does with options. Run as
#   cmake -DVARITASK=... -DBLOCK=block.zbk -DWORK=folder -P no_options.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{QT_QPA_PLATFORM} offscreen)

# Every record has one type line ("$" + keyword), in task order.
file(STRINGS ${BLOCK} type_lines REGEX "^\\$")
set(tasks "")
set(number 0)
foreach(line IN LISTS type_lines)
    math(EXPR number "${number} + 1")
    string(SUBSTRING "${line}" 1 6 keyword)
    if(keyword MATCHES "^(kv_urv|kv_urs|sq1urv|kv_nrs|dr_urv)$")
        list(APPEND tasks ${number})
    endif()
endforeach()
if(NOT tasks)
    message(FATAL_ERROR "${BLOCK} holds no task a variant writes")
endif()
list(JOIN tasks "," task_list)

execute_process(COMMAND ${VARITASK} build --block ${BLOCK} --tasks ${task_list} --no-options --variants 3
                        --seed 1 --workdir ${WORK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "tasks ${task_list} without options: not built:\n${err}")
endif()
foreach(n 1 2 3)
    if(NOT EXISTS ${WORK}/kro${n}.html)
        message(FATAL_ERROR "tasks ${task_list} without options: kro${n}.html was not written:\n${out}")
    endif()
endforeach()
