# Reads the plug-in module's headers, exports, imports and resources and compares them with
# what hosts and Windows expect of it. Run with -P; MODULE, OBJDUMP, WINDRES, WORK_DIR and
# COPYRIGHT are given by the caller. Every mismatch is listed, then the script fails.

set(failures "")
macro(fail message)
    list(APPEND failures "${message}")
endmacro()

if(NOT MODULE MATCHES "/Vantrel\\.vst3/Contents/x86_64-win/Vantrel\\.vst3$")
    fail("module is not Vantrel.vst3/Contents/x86_64-win/Vantrel.vst3: ${MODULE}")
endif()

execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump cannot read ${MODULE}")
endif()

# A 64-bit DLL.
if(NOT headers MATCHES "file format pei-x86-64")
    fail("not a PE32+ x86-64 image")
endif()
if(NOT headers MATCHES "\n\tDLL\n")
    fail("image is not flagged as a DLL")
endif()

# Exports: the three VST3 entry points and nothing else, under the module name Vantrel.dll.
if(NOT headers MATCHES "\nName[ \t]+[0-9a-f]+ Vantrel\\.dll\n")
    fail("export directory does not name Vantrel.dll")
endif()
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(\t\\[[ 0-9]+\\] [A-Za-z_0-9]+\n)*" table "${headers}")
string(REGEX MATCHALL "\t\\[[ 0-9]+\\] [A-Za-z_0-9]+" exported "${table}")
string(REGEX REPLACE "\t\\[[ 0-9]+\\] " "" exported "${exported}")
if(NOT exported STREQUAL "ExitDll;GetPluginFactory;InitDll")
    fail("exports are [${exported}]")
endif()

# Imports: Windows' own DLLs only; no MinGW runtime and no codec DLL.
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
string(REPLACE "DLL Name: " "" imports "${imports}")
if(imports STREQUAL "")
    fail("no import table found")
endif()
foreach(import IN LISTS imports)
    string(TOLOWER "${import}" lower)
    if(lower MATCHES "^(libgcc|libstdc|libwinpthread|libpng|libjpeg|zlib|libz)")
        fail("imports ${import}")
    endif()
endforeach()

# Resources, as binary .res (for the fixed part) and as text (for the rest).
execute_process(COMMAND "${WINDRES}" -i "${MODULE}" -O res -o "${WORK_DIR}/module.res" RESULT_VARIABLE result)
execute_process(COMMAND "${WINDRES}" -i "${MODULE}" -O rc OUTPUT_VARIABLE rc RESULT_VARIABLE result2)
if(NOT result EQUAL 0 OR NOT result2 EQUAL 0)
    message(FATAL_ERROR "windres cannot read the resources of ${MODULE}")
endif()

# VS_FIXEDFILEINFO as little-endian words: signature, structure version 1.0, file version
# 1.4.0.0, product version 0.0.0.0, then flags mask, flags, OS, type, subtype and date all zero.
file(READ "${WORK_DIR}/module.res" res HEX)
string(FIND "${res}" "bd04effe" fixed_at)
if(fixed_at EQUAL -1)
    fail("no fixed version information")
else()
    string(SUBSTRING "${res}" ${fixed_at} 104 fixed)
    string(CONCAT expected_fixed "bd04effe" "00000100" "04000100" "00000000" "00000000" "00000000"
        "00000000" "00000000" "00000000" "00000000" "00000000" "00000000" "00000000")
    if(NOT fixed STREQUAL expected_fixed)
        fail("fixed version information is ${fixed}, expected ${expected_fixed}")
    endif()
endif()
string(REGEX MATCHALL "VERSIONINFO" version_blocks "${rc}")
list(LENGTH version_blocks version_count)
if(NOT version_count EQUAL 1)
    fail("${version_count} version resources")
endif()

# String table 040904E4 with its entries in this order, and the translation.
string(REGEX MATCH "BLOCK \"040904E4\"[ \t\n]*BEGIN\n([^\n]*VALUE[^\n]*\n)*" strings "${rc}")
string(REGEX MATCHALL "VALUE \"[^\"]+\", \"[^\"]*\"" values "${strings}")
set(expected_values
    "VALUE \"CompanyName\", \"Quillmoor\""
    "VALUE \"LegalCopyright\", \"${COPYRIGHT}\""
    "VALUE \"FileDescription\", \"Vantrel\""
    "VALUE \"FileVersion\", \"1.4.0\""
    "VALUE \"ProductName\", \"Vantrel\""
    "VALUE \"ProductVersion\", \"1.4.0\"")
if(NOT values STREQUAL expected_values OR COPYRIGHT STREQUAL "")
    fail("string table is [${values}]")
endif()
if(NOT rc MATCHES "BLOCK \"VarFileInfo\"[ \t\n]*BEGIN[ \t\n]*VALUE \"Translation\", 0x409, 1252\n")
    fail("translation is not 0x409, 1252")
endif()

# Manifest: the only type-24 resource, ID 2; asInvoker without UI access; Common-Controls 6.
string(REGEX MATCHALL "\n[0-9]+ 24 " manifests "${rc}")
if(NOT manifests STREQUAL "\n2 24 ")
    fail("manifests found: [${manifests}], expected one with ID 2")
endif()
string(REPLACE "\"\"" "\"" manifest "${rc}")
if(NOT manifest MATCHES "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>")
    fail("execution level is not asInvoker without UI access")
endif()
if(NOT manifest MATCHES "<assemblyIdentity type=\"win32\" name=\"Microsoft\\.Windows\\.Common-Controls\" version=\"6\\.0\\.0\\.0\"")
    fail("no Common-Controls 6.0.0.0 dependency")
endif()
if(NOT manifest MATCHES "processorArchitecture=\"\\*\" publicKeyToken=\"6595b64144ccf1df\" language=\"\\*\"")
    fail("Common-Controls dependency without its published identity")
endif()

if(failures)
    list(JOIN failures "\n  " report)
    message(FATAL_ERROR "Module check failed for ${MODULE}:\n  ${report}")
endif()
message(STATUS "${MODULE}: exports, imports, version resource and manifest as expected")
