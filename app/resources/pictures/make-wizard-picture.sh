#!/bin/sh
# Draws the wizard picture (a folder closed with a zipper, with papers going
# in) as wizard.png beside this script. Needs ImageMagick's convert.
# The picture fills the frame at the left of the wizard pages: 170 x 370.
set -eu
cd "$(dirname "$0")"

convert -size 170x370 gradient:'#1f3a60-#4a86b8' \
  -fill 'rgba(255,255,255,0.07)' -stroke none \
  -draw 'circle 140,40 140,130' \
  -draw 'circle 20,330 20,410' \
  -fill 'rgba(255,255,255,0.10)' \
  -draw 'circle 40,70 40,100' \
  \
  -fill 'rgba(0,0,0,0.28)' -draw 'ellipse 86,300 66,8 0,360' \
  \
  -stroke '#86601c' -strokewidth 1.5 -fill '#d49b35' \
  -draw 'path "M 22,152 L 62,152 Q 68,152 72,158 L 76,164 L 146,164 Q 150,164 150,168 L 150,286 L 22,286 Z"' \
  \
  -stroke '#b9bec6' -strokewidth 1 -fill '#f7f7f7' \
  -draw 'polygon 40,196 52,118 126,130 118,206' \
  -fill '#ffffff' \
  -draw 'polygon 44,200 48,124 124,126 122,204' \
  -stroke '#c6ccd6' -strokewidth 2 \
  -draw 'line 58,140 112,141' \
  -draw 'line 58,152 108,153' \
  -draw 'line 58,164 112,165' \
  -draw 'line 58,176 96,177' \
  \
  -stroke none -fill 'rgba(255,255,255,0.85)' \
  -draw 'path "M 66,30 L 92,30 L 102,40 L 102,70 L 66,70 Z"' \
  -fill 'rgba(210,225,240,0.95)' -draw 'path "M 92,30 L 92,40 L 102,40 Z"' \
  -fill 'rgba(255,255,255,0.7)' \
  -draw 'path "M 112,62 L 132,58 L 141,66 L 145,90 L 119,95 Z"' \
  -stroke 'rgba(255,255,255,0.75)' -strokewidth 2 -fill none \
  -draw 'line 84,78 84,104' -draw 'line 78,97 84,105' -draw 'line 90,97 84,105' \
  \
  -stroke '#86601c' -strokewidth 1.5 -fill '#f2bf58' \
  -draw 'path "M 16,188 L 154,188 L 148,292 Q 148,296 144,296 L 26,296 Q 22,296 22,292 Z"' \
  -stroke none -fill 'rgba(255,255,255,0.25)' \
  -draw 'polygon 18,190 152,190 151,198 18,198' \
  \
  -fill '#34302b' -draw 'rectangle 18,214 110,226' \
  -fill '#6b4a14' -draw 'polygon 110,219 153,210 153,230 110,221' \
  -fill '#34302b' \
  -draw 'polygon 110,214 153,204 153,210 110,219' \
  -draw 'polygon 110,221 153,230 153,236 110,226' \
  -fill '#c9ced6' -stroke '#7f858e' -strokewidth 0.6 \
  -draw 'rectangle 20,214 24,219' -draw 'rectangle 26,221 30,226' \
  -draw 'rectangle 32,214 36,219' -draw 'rectangle 38,221 42,226' \
  -draw 'rectangle 44,214 48,219' -draw 'rectangle 50,221 54,226' \
  -draw 'rectangle 56,214 60,219' -draw 'rectangle 62,221 66,226' \
  -draw 'rectangle 68,214 72,219' -draw 'rectangle 74,221 78,226' \
  -draw 'rectangle 80,214 84,219' -draw 'rectangle 86,221 90,226' \
  -draw 'rectangle 92,214 96,219' -draw 'rectangle 98,221 102,226' \
  -draw 'polygon 121,215 125,214 126,218 122,219' \
  -draw 'polygon 133,212 137,211 138,215 134,216' \
  -draw 'polygon 145,210 149,209 150,213 146,214' \
  -draw 'polygon 127,223 131,224 130,228 126,227' \
  -draw 'polygon 139,226 143,227 142,231 138,230' \
  \
  -fill '#dfe3e8' -stroke '#505861' -strokewidth 1.2 \
  -draw 'roundrectangle 103,209 119,231 3,3' \
  -fill '#c3c9d1' \
  -draw 'roundrectangle 106,228 116,258 4,4' \
  -fill '#34302b' -stroke none \
  -draw 'roundrectangle 109,244 113,253 2,2' \
  -depth 8 -define png:exclude-chunk=date,time wizard.png
