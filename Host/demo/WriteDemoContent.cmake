# Writes the demo's tree (run with cmake -P at build time):
#   OUT            the demo folder (build/Host/demo)
#   SOURCE         this folder (the committed texts, documents and images)
#   PACK_TOOL      the packaging tool (make_update_package)
#   GAME_DIR       the app's own packed game (eg1.bin, tp1.bin)
#   UPDATE_GAME_DIR the newer packed game the update package brings
#   APP_VERSION, RES_VERSION, NEW_RES_VERSION, CHANNEL
#
# The keys and certificates are made here, on the first build, and kept while the build tree
# lives (a rebuild keeps the key the earlier runs' manifests were signed with); they are never
# part of the source tree.

foreach(var OUT SOURCE PACK_TOOL GAME_DIR UPDATE_GAME_DIR APP_VERSION RES_VERSION NEW_RES_VERSION CHANNEL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "WriteDemoContent: ${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "WriteDemoContent: ${ARGN} failed (${status}): ${err}")
  endif()
endfunction()

set(keys ${OUT}/keys)
file(MAKE_DIRECTORY ${keys})

# The package-signing key pair.
if(NOT EXISTS ${keys}/package.key OR NOT EXISTS ${keys}/package.pub)
  run(${PACK_TOOL} keygen ${keys}/package.key ${keys}/package.pub)
endif()
file(READ ${keys}/package.pub package_public_key)
string(STRIP "${package_public_key}" package_public_key)

# A CA of the demo's own and the content host's certificate for 127.0.0.1 and localhost.
if(NOT EXISTS ${keys}/ca.pem OR NOT EXISTS ${keys}/server.pem OR NOT EXISTS ${keys}/server.key)
  run(openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 825 -subj "/CN=Launcher demo CA"
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
      -keyout ${keys}/ca.key -out ${keys}/ca.pem)
  run(openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=127.0.0.1"
      -keyout ${keys}/server.key -out ${keys}/server.csr)
  file(WRITE ${keys}/server.ext
       "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
       "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n")
  run(openssl x509 -req -in ${keys}/server.csr -CA ${keys}/ca.pem -CAkey ${keys}/ca.key -CAcreateserial
      -days 825 -sha256 -extfile ${keys}/server.ext -out ${keys}/server.pem)
  file(REMOVE ${keys}/server.csr ${keys}/server.ext ${keys}/ca.srl)
  file(CHMOD ${keys}/ca.key ${keys}/server.key PERMISSIONS OWNER_READ OWNER_WRITE)
endif()

# The preferences cipher's key and IV: random per build tree (32 and 16 characters).
if(NOT EXISTS ${keys}/cipher.txt)
  string(RANDOM LENGTH 32 ALPHABET "0123456789abcdef" cipher_key)
  string(RANDOM LENGTH 16 ALPHABET "0123456789abcdef" cipher_iv)
  file(WRITE ${keys}/cipher.txt "${cipher_key}\n${cipher_iv}\n")
  file(CHMOD ${keys}/cipher.txt PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
file(STRINGS ${keys}/cipher.txt cipher_lines)
list(GET cipher_lines 0 cipher_key)
list(GET cipher_lines 1 cipher_iv)

# The app's own files: the packed game in the streaming assets, the texts in the resources.
file(REMOVE_RECURSE ${OUT}/StreamingAssets ${OUT}/Resources ${OUT}/images ${OUT}/content)
file(COPY ${GAME_DIR}/eg1.bin ${GAME_DIR}/tp1.bin DESTINATION ${OUT}/StreamingAssets/android/clr)
file(COPY ${SOURCE}/UIString.txt ${SOURCE}/VelkinSDKSettings.json DESTINATION ${OUT}/Resources)
file(WRITE ${OUT}/Resources/Version.txt "ResVersion=${RES_VERSION}\n")
file(COPY ${SOURCE}/images/ DESTINATION ${OUT}/images)

# The content tree, plain static files as any web server serves them.
set(content ${OUT}/content)
set(cfg_name ${content}/clientCfg/700${CHANNEL})
configure_file(${SOURCE}/content/clientCfg.json ${cfg_name} COPYONLY)
# The variants the demo's own content host serves in place of the plain document.
foreach(variant maintenance notice forced-update)
  configure_file(${SOURCE}/content/clientCfg.${variant}.json ${cfg_name}.${variant} COPYONLY)
endforeach()
configure_file(${SOURCE}/content/AppStore.json ${content}/store/AppStore.json COPYONLY)

set(res ${content}/Res/android/${APP_VERSION})
file(WRITE ${res}/MaxResVersion.txt "demo,${NEW_RES_VERSION}\n")

# The update package: the newer game module and the version file, signed.
set(stage ${OUT}/package-stage)
file(REMOVE_RECURSE ${stage})
file(COPY ${UPDATE_GAME_DIR}/eg1.bin DESTINATION ${stage}/android/clr)
file(WRITE ${stage}/Update.ver "${APP_VERSION},${NEW_RES_VERSION}")
# Three MiB of art the new build ships, random so that it does not compress: the download then
# takes three fragments, and its progress shows.
file(MAKE_DIRECTORY ${stage}/android/res)
run(openssl rand -out ${stage}/android/res/demo_art.bin 3145728)
set(package_name res_${RES_VERSION}_${NEW_RES_VERSION}.zip)
set(package ${res}/${NEW_RES_VERSION}/${package_name})
file(MAKE_DIRECTORY ${res}/${NEW_RES_VERSION})
run(${PACK_TOOL} pack ${keys}/package.key ${NEW_RES_VERSION} ${package} ${stage})
file(REMOVE_RECURSE ${stage})
file(SIZE ${package} package_size)
file(WRITE ${res}/${NEW_RES_VERSION}/ResVersion${NEW_RES_VERSION}.xml
     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ResVersion>\n  <AppName>\n"
     "    <Package id=\"${RES_VERSION}\" name=\"${package_name}\" size=\"${package_size}\"/>\n"
     "  </AppName>\n</ResVersion>\n")

# The host's settings; its URLs are placeholders the host replaces under --demo.
set(DEMO_APP_VERSION ${APP_VERSION})
set(DEMO_CHANNEL ${CHANNEL})
set(DEMO_CIPHER_KEY ${cipher_key})
set(DEMO_CIPHER_IV ${cipher_iv})
set(DEMO_PACKAGE_PUBLIC_KEY ${package_public_key})
configure_file(${SOURCE}/settings.json.in ${OUT}/settings.json @ONLY)
file(WRITE ${OUT}/demo-content.stamp "${APP_VERSION} ${NEW_RES_VERSION}\n")
