# The Debian form of the app's semantic version. A pre-release must sort
# before its release, which in Debian versions only "~" does ("1.0.0~rc.1" <
# "1.0.0"); a "-" would also start a Debian revision. So every "-" becomes
# "~"; the numbers, dots and "+" with the build metadata stay as they are.
function(tolva_debian_version semantic_version out)
  string(REPLACE "-" "~" debian_version "${semantic_version}")
  set(${out} "${debian_version}" PARENT_SCOPE)
endfunction()
