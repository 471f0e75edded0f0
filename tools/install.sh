#!/usr/bin/env bash
# Puts a built application folder on the desktop, or takes it off again.
#
#   tools/install.sh install APP_FOLDER   (the folder holding Pendrel, gogo, leggimi)
#   tools/install.sh uninstall
#
# PREFIX (default ~/.local) says where, DESTDIR stages the whole tree below
# another root, as packagers do. Installed:
#   PREFIX/lib/pendrel/           Pendrel and gogo (755), leggimi (644): the
#                                 application folder, the user's own, so the
#                                 settings attributes on Pendrel stay writable
#   PREFIX/bin/Pendrel            a link to lib/pendrel/Pendrel
#   PREFIX/share/applications/    the desktop entry, named for the signature
#   PREFIX/share/icons/hicolor/   the program's icon, 16 to 256 pixels, and
#                                 the list type's from 48 pixels up
#   PREFIX/share/man/man1/        the manual pages Pendrel.1 and gogo.1
#   PREFIX/share/metainfo/        the AppStream description, for software
#                                 centres
# Every path written goes into PREFIX/lib/pendrel/install-manifest, and
# uninstall removes exactly those, then the folders install made that are
# empty again. A reinstall keeps the settings stored on the old executable
# and takes away what the earlier install wrote and this one no longer
# does. Then the desktop's databases are refreshed where their tools exist;
# not under DESTDIR, whose tree is not the running desktop's.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
prefix=${PREFIX:-$HOME/.local}
prefix=${prefix%/}
destdir=${DESTDIR:-}
destdir=${destdir%/}
root=$destdir$prefix
if [[ $prefix != /* ]]; then
  echo "install: PREFIX must be an absolute path, not \"$prefix\"" >&2
  exit 2
fi

# The id the kit's BMimeType::GetDesktopFileId gives the signature
# "application/x-vnd.Pendrel", so that the list type's preferred application
# is this entry; the icon takes the same name.
desktop_id=x-vnd.Pendrel.desktop
icon_name=x-vnd.Pendrel
list_icon_name=text-x-Pendrel-list
app_dir=lib/pendrel
# The AppStream description is named for its id, the project's web address
# reversed; its launchable names the entry above.
metainfo=example.c_seed_d9c46709.Pendrel.metainfo.xml
manifest=$root/$app_dir/install-manifest

# Each icon size from the artwork it is scaled from, by a whole factor and
# pixel for pixel, so the larger ones stay as sharp as the drawing.
icon_sizes=(16 32 48 64 128 256)
icon_source() {
  case $1 in
    16|48) echo mini-icon.png ;;
    *) echo large-icon.png ;;
  esac
}

usage() {
  echo "usage: $0 install APP_FOLDER | uninstall" >&2
  exit 2
}

# Manifest lines are "file PATH", "link PATH" or "folder PATH", PATH as
# installed (without DESTDIR), in the order written.
recorded=()
record() { recorded+=("$1 ${2#"$destdir"}"); }

make_folder() {
  local folder=$1 missing=()
  while [[ ! -d $folder ]]; do
    missing=("$folder" "${missing[@]}")
    folder=$(dirname "$folder")
  done
  for folder in "${missing[@]}"; do
    mkdir -m 755 "$folder"
    record folder "$folder"
  done
}

put_file() {  # mode source target
  make_folder "$(dirname "$3")"
  install -m "$1" "$2" "$3.new"
  mv -f "$3.new" "$3"
  record file "$3"
}

put_executable() {  # source target
  make_folder "$(dirname "$2")"
  install -m 755 "$1" "$2.new"
  # The settings live in attributes of the old executable: carry them over.
  if [[ -f $2 ]]; then
    cp --attributes-only --preserve=xattr "$2" "$2.new" 2>/dev/null || true
    # cp copies the old file's mode along; the new one is 755 whatever
    # the old one had become.
    chmod 755 "$2.new"
  fi
  mv -f "$2.new" "$2"
  record file "$2"
}

# The desktop entry runs the program through the link by its full path:
# desktops hide an entry whose program is not on their PATH, and a user's
# ~/.local/bin joins PATH only at the login after it first exists. "%F"
# hands every document chosen at once to the one program, whose list takes
# them all. The windows' class is the executable's name: a dock matches
# them to the entry by it.
exec_path() {
  local path=$prefix/bin/Pendrel
  case $path in
    *[[:space:]\"\'\\\>\<~\|\&\;\$\*\?\#\(\)\`]*)
      # Quoted as the desktop entry rules ask, then escaped as a value.
      path=$(printf '%s' "$path" | sed -e 's/[\"`$\\]/\\&/g')
      path="\"$path\""
      path=$(printf '%s' "$path" | sed -e 's/\\/\\\\/g') ;;
  esac
  printf '%s' "${path//%/%%}"
}

# What the entry opens: the lists, and the sound files gogo reads, under
# each name the desktop's MIME database knows them by, aliases and the
# newer names too, so that a file manager offers the program for them
# whichever one it finds. A folder is not among them: every file manager
# would offer to open each folder with the program.
mime_types=(
  text/x-Pendrel-list
  audio/x-wav audio/wav audio/vnd.wave
  audio/x-aiff audio/aiff audio/x-aifc audio/x-aiffc
  audio/flac audio/x-flac
  audio/ogg audio/x-ogg audio/x-vorbis+ogg audio/vorbis audio/x-vorbis
  audio/x-opus+ogg
)

desktop_entry() {
  cat <<EOF
[Desktop Entry]
Type=Application
Version=1.4
Name=Pendrel
GenericName=Codificatore MP3
Comment=Una semplice interfaccia per Gogo, il codificatore MP3
Keywords=MP3;wave;wav;codifica;audio;
Exec=$(exec_path) %F
Icon=$icon_name
StartupWMClass=Pendrel
Terminal=false
Categories=AudioVideo;Audio;
MimeType=$(printf '%s;' "${mime_types[@]}")
EOF
}

refresh() {
  [[ -z $destdir ]] || return 0
  local share=$root/share
  if command -v update-desktop-database >/dev/null && [[ -d $share/applications ]]; then
    update-desktop-database -q "$share/applications" || true
  fi
  if command -v update-mime-database >/dev/null && [[ -d $share/mime/packages ]]; then
    update-mime-database "$share/mime" >/dev/null || true
  fi
  # A theme folder with a cache is read from the cache alone, so a stale
  # one hides the new icons; one without is read file by file.
  local theme=$share/icons/hicolor
  if command -v gtk-update-icon-cache >/dev/null \
    && [[ -f $theme/index.theme || -f $theme/icon-theme.cache ]]; then
    gtk-update-icon-cache -q -t -f "$theme" || true
  fi
  # Desktops look at the theme folder's time to know their cache is stale.
  [[ -d $theme ]] && touch "$theme" || true
}

do_install() {
  local from=$1
  if ! command -v convert >/dev/null; then
    echo "install: ImageMagick's convert scales the icons; tools/setup.sh installs it" >&2
    exit 1
  fi
  for file in Pendrel gogo leggimi; do
    [[ -f $from/$file ]] || { echo "install: $from/$file is missing; build the program first" >&2; exit 1; }
  done
  local earlier=()
  [[ -f $manifest ]] && mapfile -t earlier <"$manifest"

  put_executable "$from/Pendrel" "$root/$app_dir/Pendrel"
  put_executable "$from/gogo" "$root/$app_dir/gogo"
  put_file 644 "$from/leggimi" "$root/$app_dir/leggimi"

  make_folder "$root/bin"
  ln -sfn "../$app_dir/Pendrel" "$root/bin/Pendrel"
  record link "$root/bin/Pendrel"

  temporary=$(mktemp -d)
  trap 'rm -rf "$temporary"' EXIT
  desktop_entry >"$temporary/$desktop_id"
  put_file 644 "$temporary/$desktop_id" "$root/share/applications/$desktop_id"

  for page in Pendrel.1 gogo.1; do
    put_file 644 "$source_dir/docs/$page" "$root/share/man/man1/$page"
  done
  put_file 644 "$source_dir/docs/$metainfo" "$root/share/metainfo/$metainfo"

  for size in "${icon_sizes[@]}"; do
    local artwork=$source_dir/resources/$(icon_source "$size")
    local theme=$root/share/icons/hicolor/${size}x${size}
    convert "$artwork" -filter point -resize "${size}x${size}" "PNG32:$temporary/$size.png"
    put_file 644 "$temporary/$size.png" "$theme/apps/$icon_name.png"
    # Lists look like the program. The program installs their type with
    # its 16 and 32 pixel icons; the larger ones, for a file manager's
    # bigger views, come from here.
    if (( size > 32 )); then
      put_file 644 "$temporary/$size.png" "$theme/mimetypes/$list_icon_name.png"
    fi
  done

  # Over an earlier install: the folders it made stay its own, and what it
  # wrote that this one did not goes.
  local line folders=()
  for line in "${earlier[@]}"; do
    [[ " ${recorded[*]} " == *" $line "* ]] && continue
    case $line in
      "folder "*) [[ -d $destdir${line#folder } ]] && folders+=("$line") ;;
      *) rm -f "$destdir${line#* }" ;;
    esac
  done
  recorded=("${folders[@]}" "${recorded[@]}")

  # The manifest last, so an install cut short leaves nothing that claims
  # more than is there; it lists itself.
  record file "$manifest"
  printf '%s\n' "${recorded[@]}" >"$manifest.new"
  mv -f "$manifest.new" "$manifest"
  chmod 644 "$manifest"

  refresh
  echo "install: Pendrel is in $root/$app_dir, started as $prefix/bin/Pendrel"
  case ":$PATH:" in
    *":$prefix/bin:"*) ;;
    *) echo "install: $prefix/bin is not on PATH yet, so a terminal does not find \"Pendrel\" by its name (the menu entry does; log in again where your profile adds the folder)" ;;
  esac
}

# Removes what the manifest lists: files and links first, then the folders
# install made, deepest first, when nothing else is left in them.
remove_recorded() {
  local kind path folders=()
  while read -r kind path; do
    [[ -n $kind ]] || continue
    # Only what lies in the prefix: a manifest that says otherwise was
    # not written here.
    case $path in
      */../*|*/..) continue ;;
      "$prefix"|"$prefix"/*) ;;
      *) continue ;;
    esac
    case $kind in
      file|link) rm -f "$destdir$path" ;;
      folder) folders=("$destdir$path" "${folders[@]}") ;;
    esac
  done <"$manifest"
  rm -f "$manifest"
  for path in "${folders[@]}"; do
    rmdir "$path" 2>/dev/null || true
  done
}

do_uninstall() {
  if [[ ! -f $manifest ]]; then
    echo "uninstall: nothing installed in $root ($manifest is missing)" >&2
    exit 1
  fi
  remove_recorded
  refresh
  echo "uninstall: Pendrel removed from $root"
}

case ${1:-} in
  install) [[ $# -eq 2 ]] || usage; do_install "$(cd "$2" && pwd)" ;;
  uninstall) [[ $# -eq 1 ]] || usage; do_uninstall ;;
  *) usage ;;
esac
