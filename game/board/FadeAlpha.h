#pragma once
// The alpha of the board's fade-outs (pipeline, cursor).

namespace tg {

// remaining / time × 255, truncated and kept to 0..255 (0 for NaN), so that
// an endless or broken length a script passes never reaches the cast.
inline int FadeAlpha(float remaining, float time) {
    const float alpha = remaining / time * 255.0f;
    if (!(alpha > 0))
        return 0;
    return alpha >= 255.0f ? 255 : static_cast<int>(alpha);
}

}  // namespace tg
