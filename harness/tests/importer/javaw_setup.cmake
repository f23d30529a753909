# Prepares the database of the javaw shim test: a fresh Integration API root and its user "shim",
# whose password (new for every run) the test reads from WORK/password.
#   cmake -DJAVA=... -DCLASSPATH=... -DROOT=... -DWORK=... -P javaw_setup.cmake
file(REMOVE_RECURSE ${ROOT} ${WORK})
file(MAKE_DIRECTORY ${ROOT} ${WORK})
string(RANDOM LENGTH 24 password)
file(WRITE ${WORK}/password "${password}")
file(CHMOD ${WORK}/password PERMISSIONS OWNER_READ OWNER_WRITE)
set(ENV{ZEB_DB_PASSWORD} "${password}")
execute_process(
  COMMAND ${JAVA} -cp ${CLASSPATH} -Dprimavera.bootstrap.home=${ROOT} xmlimport.Users add shim
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xmlimport.Users add shim failed: ${status}")
endif()
