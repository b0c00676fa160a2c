# Run by cpack in the staging tree after the install, before the package is
# made: what Debian wants beside the installed files. The man page is
# compressed, and the changelog, the copyright and the lintian overrides
# are added; gzip -n keeps the package the same from one build to the next.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/${CPACK_KVEDIT_DOCDIR})

function(gzip_max file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file}: ${status}")
  endif()
endfunction()

gzip_max(${root}/${CPACK_KVEDIT_MANDIR}/man1/kvedit.1)

# One entry, for the version packaged: its date is SOURCE_DATE_EPOCH's when
# set (scripts/package.sh sets it to the last commit's).
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${doc}/changelog
  "kvedit (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
  "  * kvedit ${CPACK_PACKAGE_VERSION}, packaged from its source tree.\n\n"
  " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
gzip_max(${doc}/changelog)
file(COPY ${CPACK_KVEDIT_PACKAGING_DIR}/copyright DESTINATION ${doc})
file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
file(COPY_FILE ${CPACK_KVEDIT_PACKAGING_DIR}/lintian-overrides
  ${root}/share/lintian/overrides/kvedit)
