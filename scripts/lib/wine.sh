# The Wine that runs the Windows program, for the scripts that source this file: 64-bit and
# quiet, with no Mono or Gecko installers, no menu entries and no debugger (a crash ends the
# run). scripts/rig and scripts/rig.d/guest take the same settings from `wine_settings`.

# The settings as NAME=VALUE lines.
wine_settings() {
  echo 'WINEARCH=win64'
  echo 'WINEDEBUG=-all'
  echo 'WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d'
}

# wine_use_prefix DIR: exports the settings for a throw-away prefix DIR/prefix with its own
# home DIR/home (made here; Wine makes the prefix on its first run).
wine_use_prefix() {
  local setting
  while IFS= read -r setting; do export "${setting?}"; done < <(wine_settings)
  export WINEPREFIX="$1/prefix" HOME="$1/home"
  mkdir -p "$HOME"
}
