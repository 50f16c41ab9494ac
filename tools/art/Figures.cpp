/*
 * Draws one named shape into a rectangular cell of a canvas, with the style giving shape, colour
 * and label and the pose choosing between a calm and a striking version. drawFigure() is the
 * entry: it compares the shape name and either calls a helper or draws the shape itself. Positions
 * are mostly fractions of the cell, so one recipe serves different sizes. Parts are painted from
 * back to front, with labels last, so reordering calls changes what is visible. Nothing is kept
 * between calls, and clipping happens at the canvas edge, not at the cell's, so a shape that
 * leaves its cell marks its neighbour.
 */
#include "tools/art/Figures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace content {

namespace {

const Colour kInk(30, 24, 20), kWhite(250, 250, 245), kStone(150, 146, 138), kRed(200, 40, 36);

// The pupil sits 0.35 r to the right, which makes the figure look right. With its own radius of
// 0.5 r it reaches 0.85 r and stays within the white.
void eye(Canvas& c, float x, float y, float r) {
    c.fillCircle(x, y, r, kWhite);
    c.fillCircle(x + r * 0.35f, y, r * 0.5f, kInk);
}

// `at` is the height of the text's centre as a fraction of the cell, so callers can place the
// label on a broad part of their shape.
void label(Canvas& c, int x, int y, int w, int h, const Style& s, float at) {
    if (s.label.empty()) return;
    // Integer division makes the size grow in whole steps: a 96 by 60 cell gives min(4, 2) = 2.
    // Cells under 24 pixels would give 0, hence the lower limit of 1.
    int scale = std::max(1, std::min(w / 24, h / 24));
    // A panel's title leaves room around it for the popup's own parts.
    const int room = s.shape == "panel" ? w * 3 / 5 : w - 4;
    c.textCentred(x + w / 2, static_cast<int>(y + h * at), s.label, scale, room, kWhite);
}

// Standing figures: creatures and soldiers share the body, the difference is in the hands.
void upright(Canvas& c, int x, int y, int w, int h, const Style& s, bool attack, bool armed) {
    // The body is laid out in 0.8 of the cell's width, which leaves space at the sides for weapon
    // and shield.
    float cx = x + w * 0.5f, fw = w * 0.8f;
    Colour body = s.colour, dark = s.colour.scaled(0.6f);
    // The legs start at 0.78 h and the body, painted next, reaches down to 0.83 h, so their upper
    // ends are hidden.
    c.fillRect(static_cast<int>(cx - fw * 0.3f), static_cast<int>(y + h * 0.78f), static_cast<int>(fw * 0.2f), static_cast<int>(h * 0.2f), dark);
    c.fillRect(static_cast<int>(cx + fw * 0.1f), static_cast<int>(y + h * 0.78f), static_cast<int>(fw * 0.2f), static_cast<int>(h * 0.2f), dark);
    c.fillEllipse(cx, y + h * 0.58f, fw * 0.42f, h * 0.25f, body);
    // The smaller of the two limits keeps the head in proportion in narrow and in flat cells. In a
    // 100 by 100 cell that is min(24, 17) = 17, with the centre at height 20. The small shift from
    // cx turns the figure to the right.
    float hr = std::min(fw * 0.3f, h * 0.17f), hx = cx + fw * 0.06f, hy = y + h * 0.2f;
    c.fillCircle(hx, hy, hr, body.scaled(1.15f));
    if (armed) c.fillEllipse(hx, hy - hr * 0.55f, hr * 1.05f, hr * 0.5f, kStone);  // helmet
    // Has to follow the helmet, whose lower part would otherwise cover the top of the eye.
    eye(c, hx + hr * 0.45f, hy, hr * 0.32f);
    // The tip lies at 1.35 hr, beyond the round of the head, so the facing shows in the outline
    // too.
    c.fillTriangle(hx + hr * 0.9f, hy + hr * 0.05f, hx + hr * 1.35f, hy + hr * 0.3f, hx + hr * 0.85f, hy + hr * 0.5f, body.scaled(0.9f));
    // The height is at least 2 pixels, as a quarter of a small head's radius would round down to
    // nothing.
    if (attack) c.fillRect(static_cast<int>(hx + hr * 0.3f), static_cast<int>(hy + hr * 0.5f), static_cast<int>(hr * 0.6f), std::max(2, static_cast<int>(hr * 0.25f)), kRed);
    float sx = cx + fw * 0.38f, sy = y + h * 0.5f;  // the weapon hand
    Colour weapon = armed ? Colour(220, 220, 230) : Colour(110, 74, 40);
    float t = std::max(2.0f, w * 0.07f);
    // In a 100 by 100 cell the hand is at (80.4, 50). The strike ends at (98, 45), almost level,
    // while the raised weapon ends at about (85, 22).
    if (attack) c.line(sx, sy, x + w - 2.0f, sy - h * 0.05f, t, weapon);  // struck forward
    else c.line(sx, sy, sx + w * 0.05f, y + h * 0.22f, t, weapon);       // held up
    if (armed) c.fillEllipse(cx - fw * 0.38f, y + h * 0.58f, fw * 0.14f, h * 0.15f, s.colour.scaled(0.5f));  // shield
    label(c, x, y, w, h, s, 0.6f);
}

void beast(Canvas& c, int x, int y, int w, int h, const Style& s, bool attack) {
    Colour body = s.colour, dark = s.colour.scaled(0.6f);
    // Four legs in two pairs, painted before the body so that it covers their tops: they begin at
    // 0.62 h and the body reaches down to 0.77 h.
    for (float lx : {0.22f, 0.36f, 0.6f, 0.74f})
        c.fillRect(static_cast<int>(x + w * lx), static_cast<int>(y + h * 0.62f), std::max(2, w / 14), static_cast<int>(h * 0.34f), dark);
    c.fillEllipse(x + w * 0.46f, y + h * 0.55f, w * 0.34f, h * 0.22f, body);
    c.line(x + w * 0.14f, y + h * 0.5f, x + w * 0.03f, y + h * 0.3f, std::max(2.0f, h * 0.06f), dark);  // tail
    // An attack lowers the head from 0.35 to 0.5 of the height. Ear, muzzle, eye and teeth are all
    // placed from hx and hy, so they move along with it.
    float hx = x + w * 0.8f, hy = y + h * (attack ? 0.5f : 0.35f), hr = h * 0.18f;
    c.fillCircle(hx, hy, hr, body.scaled(1.1f));
    c.fillTriangle(hx - hr * 0.6f, hy - hr * 0.7f, hx - hr * 0.1f, hy - hr * 1.6f, hx + hr * 0.2f, hy - hr * 0.7f, dark);  // ear
    // The muzzle starts inside the head and has the same tint, so the two merge into one outline.
    c.fillRect(static_cast<int>(hx + hr * 0.4f), static_cast<int>(hy), static_cast<int>(hr * 0.9f), static_cast<int>(hr * 0.5f), body.scaled(1.1f));
    eye(c, hx + hr * 0.2f, hy - hr * 0.25f, hr * 0.3f);
    // The teeth hang from the muzzle's lower edge at 0.5 hr, side by side: k = 0 spans 0.5 to 0.8
    // hr, k = 2 spans 1.1 to 1.4 hr.
    if (attack)
        for (int k = 0; k < 3; ++k)
            c.fillTriangle(hx + hr * (0.5f + 0.3f * k), hy + hr * 0.5f, hx + hr * (0.65f + 0.3f * k), hy + hr * 0.9f,
                           hx + hr * (0.8f + 0.3f * k), hy + hr * 0.5f, kWhite);
    label(c, x, y, w, h, s, 0.55f);
}

void flyer(Canvas& c, int x, int y, int w, int h, const Style& s, bool attack) {
    float cx = x + w * 0.5f, cy = y + h * 0.5f;
    Colour wing = s.colour.scaled(0.7f);
    // Moves the two outer corners of both wings together. y grows downwards, so the negative value
    // lifts them for an attack, while 0.15 puts them at 0.35 and 0.85 of the height.
    float up = attack ? -0.3f : 0.15f;
    c.fillTriangle(cx, cy, x + 1.0f, y + h * (0.2f + up), x + w * 0.15f, y + h * (0.7f + up), wing);
    c.fillTriangle(cx, cy, x + w - 1.0f, y + h * (0.2f + up), x + w * 0.85f, y + h * (0.7f + up), wing);
    // Painted after the wings, whose inner corners meet at the centre and disappear under it.
    c.fillCircle(cx, cy, std::min(w, h) * 0.24f, s.colour);
    eye(c, cx + w * 0.1f, cy - h * 0.05f, std::min(w, h) * 0.07f);
    if (attack) c.fillTriangle(cx + w * 0.05f, cy + h * 0.12f, cx + w * 0.1f, cy + h * 0.22f, cx + w * 0.15f, cy + h * 0.12f, kWhite);
    label(c, x, y, w, h, s, 0.85f);
}

void tower(Canvas& c, int x, int y, int w, int h, const Style& s, bool attack) {
    float cx = x + w * 0.5f;
    c.fillRect(static_cast<int>(x + w * 0.2f), static_cast<int>(y + h * 0.35f), static_cast<int>(w * 0.6f), static_cast<int>(h * 0.63f), kStone);
    // The blocks start at 0.2, 0.42 and 0.64 of the width and are 0.14 wide, so the last ends at
    // 0.78, just inside the wall's right edge at 0.8.
    for (int k = 0; k < 3; ++k)
        c.fillRect(static_cast<int>(x + w * (0.2f + 0.22f * k)), static_cast<int>(y + h * 0.3f), static_cast<int>(w * 0.14f), static_cast<int>(h * 0.07f), kStone.scaled(0.85f));
    c.fillTriangle(x + w * 0.12f, y + h * 0.3f, cx, y + 2.0f, x + w * 0.88f, y + h * 0.3f, s.colour);
    // The window lights up in the colour of the shot drawn below, which starts just right of it
    // and ends near the cell's right edge.
    Colour window = attack ? Colour(255, 220, 90) : kInk;
    c.fillRect(static_cast<int>(cx - w * 0.08f), static_cast<int>(y + h * 0.45f), static_cast<int>(w * 0.16f), static_cast<int>(h * 0.14f), window);
    c.line(cx, y + 2.0f, cx, y - h * 0.05f + 2, 2, kInk);
    c.fillTriangle(cx, y + 2.0f, cx + w * 0.18f, y + h * 0.05f, cx, y + h * 0.1f, s.colour.scaled(1.3f));  // pennant, pointing right
    if (attack) c.line(cx + w * 0.1f, y + h * 0.52f, x + w - 2.0f, y + h * 0.45f, std::max(2.0f, w * 0.04f), Colour(255, 220, 90));
    label(c, x, y, w, h, s, 0.8f);
}

void building(Canvas& c, int x, int y, int w, int h, const Style& s, bool castle) {
    c.fillRect(static_cast<int>(x + w * 0.1f), static_cast<int>(y + h * 0.4f), static_cast<int>(w * 0.8f), static_cast<int>(h * 0.58f), kStone);
    if (castle) {
        // `tx` is a tower's left edge. The roofs overhang by 0.03 on both sides, so they cover
        // 0.02 to 0.28 and 0.72 to 0.98 of the width, and the middle roof fits exactly between
        // them.
        for (float tx : {0.05f, 0.75f}) {
            c.fillRect(static_cast<int>(x + w * tx), static_cast<int>(y + h * 0.2f), static_cast<int>(w * 0.2f), static_cast<int>(h * 0.78f), kStone.scaled(0.9f));
            c.fillTriangle(x + w * (tx - 0.03f), y + h * 0.2f, x + w * (tx + 0.1f), y + 2.0f, x + w * (tx + 0.23f), y + h * 0.2f, s.colour);
        }
        c.fillTriangle(x + w * 0.28f, y + h * 0.4f, x + w * 0.5f, y + h * 0.12f, x + w * 0.72f, y + h * 0.4f, s.colour.scaled(0.8f));
    } else {
        c.fillTriangle(x + 2.0f, y + h * 0.42f, x + w * 0.5f, y + 2.0f, x + w - 2.0f, y + h * 0.42f, s.colour);
    }
    // Wall and door both end at 0.98 h, so the door stands on the ground line.
    c.fillRect(static_cast<int>(x + w * 0.42f), static_cast<int>(y + h * 0.7f), static_cast<int>(w * 0.16f), static_cast<int>(h * 0.28f), kInk);
    label(c, x, y, w, h, s, 0.58f);
}

// An arm is two triangles that share the line from centre to tip. They wind in opposite
// directions, which fillTriangle() accepts.
void star(Canvas& c, float cx, float cy, float r, Colour colour) {
    for (int i = 0; i < 5; ++i) {
        // Starts at minus a quarter turn, which is straight up because y grows downwards, and goes
        // on in fifths of a turn. For i = 1 the angle is about -0.314, to the right and slightly
        // up.
        float a = -1.5708f + static_cast<float>(i) * 1.2566f;
        c.fillTriangle(cx, cy, cx + std::cos(a - 0.45f) * r * 0.45f, cy + std::sin(a - 0.45f) * r * 0.45f, cx + std::cos(a) * r, cy + std::sin(a) * r, colour);
        c.fillTriangle(cx, cy, cx + std::cos(a + 0.45f) * r * 0.45f, cy + std::sin(a + 0.45f) * r * 0.45f, cx + std::cos(a) * r, cy + std::sin(a) * r, colour);
    }
}

void effect(Canvas& c, int x, int y, int w, int h, const Style& s) {
    float cx = x + w * 0.5f, cy = y + h * 0.5f, r = std::min(w, h) * 0.48f;
    // The low alpha lets whatever is behind the effect show through the disc.
    c.fillCircle(cx, cy, r, s.colour.withAlpha(90));
    c.ring(cx, cy, r, std::max(2.0f, r * 0.12f), s.colour);
    // Eight spokes an eighth of a turn apart, ending at 0.8 r, short of the ring's band when its
    // thickness is 0.12 r.
    for (int k = 0; k < 8; ++k) {
        float a = static_cast<float>(k) * 0.785398f;
        c.line(cx, cy, cx + std::cos(a) * r * 0.8f, cy + std::sin(a) * r * 0.8f, std::max(1.0f, r * 0.08f), s.colour.scaled(1.3f));
    }
    label(c, x, y, w, h, s, 0.5f);
}

}  // namespace

// "attack" may stand anywhere in the pose name, while "weapon" has to match exactly. The weapon
// test comes first, so that pose gives a bare weapon whatever the shape, without a label.
void drawFigure(Canvas& c, int x, int y, int w, int h, const Style& s, const std::string& pose) {
    if (w <= 0 || h <= 0) return;
    bool attack = pose.find("attack") != std::string::npos;
    const std::string& k = s.shape;
    if (pose == "weapon") {
        // The two colours are the same as in upright(), so a separate weapon matches the one in
        // the figure's hand.
        c.line(x + 2.0f, y + h - 2.0f, x + w - 2.0f, y + 2.0f, std::max(2.0f, w * 0.15f), k == "soldier" ? Colour(220, 220, 230) : Colour(110, 74, 40));
    } else if (k == "creature" || k == "soldier") {
        upright(c, x, y, w, h, s, attack, k == "soldier");
    } else if (k == "beast") {
        beast(c, x, y, w, h, s, attack);
    } else if (k == "flyer") {
        flyer(c, x, y, w, h, s, attack);
    } else if (k == "tower") {
        tower(c, x, y, w, h, s, attack);
    } else if (k == "building" || k == "castle") {
        building(c, x, y, w, h, s, k == "castle");
    } else if (k == "bullet") {
        c.fillEllipse(x + w * 0.5f, y + h * 0.5f, w * 0.45f, h * 0.3f, s.colour);
        c.fillTriangle(x + w * 0.7f, y + h * 0.2f, x + w - 1.0f, y + h * 0.5f, x + w * 0.7f, y + h * 0.8f, s.colour.scaled(1.3f));
    } else if (k == "cracks") {
        // The cracks start 0.2 of the width apart and end 0.15 apart, so they draw together
        // downwards: the first runs from 0.2 to 0.3, the last from 0.8 to 0.75.
        for (int i = 0; i < 4; ++i)
            c.line(x + w * (0.2f + 0.2f * i), y + h * 0.1f, x + w * (0.3f + 0.15f * i), y + h * 0.9f, std::max(1.0f, w * 0.03f), kInk.withAlpha(200));
    } else if (k == "button" || k == "panel" || k == "bar") {
        // Half the height gives a bar fully round ends, while roundRect() lowers the radius if the
        // bar is narrower than it is high.
        int r = k == "bar" ? h / 2 : std::min(w, h) / 6;
        c.roundRect(x, y, w, h, r, s.colour, s.colour.scaled(0.55f), std::max(2, std::min(w, h) / 16));
        // A translucent strip of light on the upper part of the button. It goes on before the
        // label, which it would otherwise tint.
        if (k == "button") c.roundRect(x + w / 8, y + h / 10, w * 3 / 4, h / 4, r / 2, s.colour.scaled(1.25f).withAlpha(160), s.colour.scaled(1.25f).withAlpha(160), 0);
        label(c, x, y, w, h, s, 0.55f);
    } else if (k == "ring") {
        // One pixel less than half the shorter side keeps the outer edge off the cell's border.
        c.ring(x + w * 0.5f, y + h * 0.5f, std::min(w, h) * 0.5f - 1, std::max(2.0f, std::min(w, h) * 0.03f), kWhite);
    } else if (k == "flash") {
        c.fillRect(x, y, w, h, Colour(255, 30, 30, 120));
    } else if (k == "flag") {
        // The pole's offset is half its width, minimums included, which centres it: at w = 48 it
        // starts 2 pixels left of the middle and is 4 wide.
        c.fillRect(x + w / 2 - std::max(1, w / 24), y + h / 8, std::max(2, w / 12), h * 7 / 8, kInk);
        c.fillTriangle(x + w * 0.5f, y + h * 0.12f, x + w * 0.95f, y + h * 0.25f, x + w * 0.5f, y + h * 0.4f, s.colour);
        label(c, x, y, w, h, s, 0.7f);
    } else if (k == "dot" || k == "avatar" || k == "spot") {
        if (k == "spot") c.fillEllipse(x + w * 0.5f, y + h * 0.5f, w * 0.48f, h * 0.45f, s.colour.withAlpha(170));
        else c.fillCircle(x + w * 0.5f, y + h * 0.5f, std::min(w, h) * 0.48f, s.colour);
        c.ring(x + w * 0.5f, y + h * 0.5f, std::min(w, h) * 0.48f, std::max(2.0f, std::min(w, h) * 0.06f), s.colour.scaled(0.6f));
        label(c, x, y, w, h, s, 0.5f);
    } else if (k == "star") {
        // The centre is below the middle because the top point reaches a full radius up, but the
        // lower ones only about 0.81 of it down. In a square cell this leaves margins of about
        // 0.07 and 0.06.
        star(c, x + w * 0.5f, y + h * 0.55f, std::min(w, h) * 0.48f, s.colour);
        label(c, x, y, w, h, s, 0.55f);
    } else if (k == "stars") {
        // Three stars in a row, as many lit as the label says, the others grey.
        const int lit = std::atoi(s.label.c_str());
        // The radius stays below half of a third of the width, so neighbours do not touch: at 300
        // by 100 it is 46, with centres at 50, 150 and 250.
        const float r = std::min(w / 3.0f, static_cast<float>(h)) * 0.46f;
        for (int i = 0; i < 3; ++i)
            star(c, x + w * (i * 2 + 1) / 6.0f, y + h * 0.55f, r, i < lit ? s.colour : Colour(110, 110, 110));
    } else if (k == "clouds") {
        for (int i = 0; i < 9; ++i) {
            // Column and row of a 3 by 3 grid, with integer division for the row, so i = 4 is the
            // middle. The outer puffs are centred on the cell's borders and spill over them.
            float fx = (i % 3) * 0.5f, fy = (i / 3) * 0.5f;
            if (i == 4) continue;  // the middle of the screen stays clear
            c.fillEllipse(x + w * fx, y + h * fy, w * 0.2f, h * 0.14f, Colour(255, 255, 255, 110));
            c.fillEllipse(x + w * (fx + 0.08f), y + h * (fy + 0.04f), w * 0.14f, h * 0.1f, Colour(255, 255, 255, 90));
        }
    } else if (k == "icon") {
        c.roundRect(x, y, w, h, std::min(w, h) / 5, s.colour, s.colour.scaled(0.5f), std::max(2, std::min(w, h) / 16));
        label(c, x, y, w, h, s, 0.5f);
    } else {
        // Any other shape name ends here, so an unknown or misspelled one still gives a visible,
        // labelled picture.
        effect(c, x, y, w, h, s);
    }
}

}  // namespace content
