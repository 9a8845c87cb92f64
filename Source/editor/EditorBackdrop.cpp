// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorBackdrop.h"

#include "PannerComponent.h"
#include "PluginEditor.h"
#include "editor/BackgroundTexture.h"
#include "editor/CardRim.h"
#include "lookandfeel/Fonts.h"
#include "lookandfeel/Theme.h"
#include "processor/SpeakerLayout.h"

namespace orvane
{
namespace
{
// Paints what the window draws itself, in three stacked images at device pixel size: `cache` holds
// the background and the panner's field, `still` adds the arcs and `shown` adds the dots. A cached
// paint redoes just the layers whose inputs have changed, from the bottom up, and then copies
// `shown` to the window. A lower layer that is redone takes those above it along, so the order of
// the steps in paint() matters. With caching off, the background alone is drawn, straight into the
// window.
juce::Font boldFont (float height)
{
    return mulish (height, juce::Font::bold);
}
juce::Font plainFont (float height)
{
    return mulish (height, juce::Font::plain);
}
} // namespace

// Stereo is answered before the table is searched. The first kind with a matching channel count
// wins, so kinds with equal counts would share one name.
juce::String EditorBackdrop::layoutName (int numOutputChannels)
{
    constexpr int kStereoChannels = 2;
    if (numOutputChannels == kStereoChannels)
        return "Stereo";

    for (int kind = 0; kind < kNumLayoutKinds; ++kind)
        if (kLayoutChannels[kind] == numOutputChannels)
            return kLayoutNames[kind];

    return juce::String (numOutputChannels) + " ch";
}

void EditorBackdrop::paint (juce::Graphics& g, int numOutputChannels, juce::Rectangle<int> lfeBox,
                            PannerComponent& panner)
{
    using Editor = HalcyraAudioProcessorEditor;

    if (!caching)
    {
        // paintBackground() leaves its scale, colour and font on the context; the saved state
        // keeps them from anything drawn into `g` later.
        juce::Graphics::ScopedSaveState state (g);
        paintBackground (g, numOutputChannels, lfeBox);
        return;
    }

    const bool draggingOff = panner.isDraggingOffSource();
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The scale is compared exactly, since an image made for another scale would no longer match
    // the device pixels one to one.
    if (!cache.isValid() || numOutputChannels != cachedChannels || draggingOff != cachedDraggingOff ||
        scale != cachedScale)
    {
        // Rounded to whole pixels: 101 units at a scale of 1.25 make 126.25, so 126 pixels.
        const auto width = juce::roundToInt ((float) Editor::kWidth * scale);
        const auto height = juce::roundToInt ((float) Editor::kHeight * scale);
        // The image is not cleared, because paintBackground() starts by filling all of it.
        cache = juce::Image (juce::Image::RGB, width, height, false);
        {
            juce::Graphics painter (cache);
            painter.addTransform (juce::AffineTransform::scale (scale));
            {
                // Drops the background's own scale again, because the field is placed by the
                // panner's transform instead.
                juce::Graphics::ScopedSaveState state (painter);
                paintBackground (painter, numOutputChannels, lfeBox);
            }
            paintPannerField (painter, panner);
        }
        cachedChannels = numOutputChannels;
        cachedDraggingOff = draggingOff;
        cachedScale = scale;
        still = juce::Image (juce::Image::RGB, width, height, false);
        shown = juce::Image (juce::Image::RGB, width, height, false);
        // The new `still` holds no arcs, so what `arcs` remembers of the last picture no longer
        // applies.
        arcs.forget();
    }

    // From the panner's own space to device pixels, in this order: position, transform, pixel
    // scale. With a position of (10, 50), a transform that scales by 1.5 and a pixel scale of 2,
    // the panner's origin goes to (10, 50), (15, 75) and then (30, 150).
    const auto toPixels = juce::AffineTransform::translation (panner.getPosition().toFloat())
                              .followedBy (panner.getTransform())
                              .scaled (scale);
    if (arcs.update (panner, toPixels))
    {
        const juce::Image::BitmapData field (cache, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData stillPixels (still, juce::Image::BitmapData::readWrite);
        juce::Image::BitmapData shownPixels (shown, juce::Image::BitmapData::readWrite);
        // Copying the whole field first wipes the old arcs; blending over them would let them
        // build up.
        copyPixels (stillPixels, field, cache.getBounds());
        arcs.blend (stillPixels, still.getBounds());
        copyPixels (shownPixels, stillPixels, still.getBounds());
        // `shown` has just been overwritten without dots, so the record of those drawn before is
        // dropped.
        dots.forget();
    }
    // Runs on every cached paint, as the dots can change while the arcs stand still.
    dots.draw (shown, still, cache, arcs, panner, toPixels);

    // At whole device pixels, so that the renderer copies instead of resampling.
    juce::Graphics::ScopedSaveState state (g);
    // Cancels the context's pixel scale: at a scale of 2, one unit becomes half a unit, which is
    // one device pixel for each image pixel.
    g.addTransform (juce::AffineTransform::scale (1.0f / scale));
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    // The renderer clips an image to every part of a repaint, which for the whole window costs
    // more than the copy; the parts a panner tick asked for are copied one by one instead.
    for (const auto& area : panner.getTickRepaints())
    {
        // Grown to whole pixels plus one on each side, then cut to the image: a span from 10.4 to
        // 20.6 becomes 10 to 21 and then 9 to 22.
        const auto piece =
            area.toFloat().transformedBy (toPixels).getSmallestIntegerContainer().expanded (1).getIntersection (
                shown.getBounds());
        if (piece.isEmpty() || !g.clipRegionIntersects (piece))
            continue;

        g.drawImageAt (shown.getClippedImage (piece), piece.getX(), piece.getY());
        // Takes the piece out of the clip, so that neither an overlapping area nor the full copy
        // below draws it twice.
        g.excludeClipRegion (piece);
    }

    // Whatever the pieces left uncovered, such as a repaint the panner's tick did not ask for,
    // comes from the whole image.
    if (!g.isClipEmpty())
        g.drawImageAt (shown, 0, 0);
}

// Dropping the images is enough to force a full repaint, since paint() tests the validity of
// `cache` before it compares the rest of the key. Until then isStaleFor() answers false.
void EditorBackdrop::setCaching (bool shouldCache)
{
    caching = shouldCache;
    cache = {};
    still = {};
    shown = {};
}

// The field drawn exactly as the window would draw it as part of the panner: under the
// panner's transform, clipped to its bounds, from its origin.
void EditorBackdrop::paintPannerField (juce::Graphics& g, PannerComponent& panner)
{
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (panner.getTransform());
    // The bounds are in the parent's space, so the clip is set before the origin moves to the
    // panner's corner. An empty clip skips the field.
    if (g.reduceClipRegion (panner.getBounds()))
    {
        g.setOrigin (panner.getPosition());
        panner.paintField (g);
    }
}

void EditorBackdrop::drawLayoutCaption (juce::Graphics& g, int numOutputChannels) const
{
    // "Stereo → 7.1.4": Mulish has no arrow glyph, so the arrow is drawn.
    constexpr float kLeft = 470.0f, kWidth = 100.0f, kHeight = 40.0f, kArrowWidth = 9.0f, kHead = 3.0f, kGap = 3.0f;
    const auto font = plainFont (12.0f);
    const juce::String input ("Stereo ");
    // Placed by measured text: if "Stereo " is 42 wide, the arrow starts at 470 + 42 + 3 = 515.
    const float arrowX = kLeft + font.getStringWidthFloat (input) + kGap;
    const float midY = kHeight * 0.5f;

    g.setColour (darkTheme.muted);
    g.setFont (font);
    g.drawText (input, juce::Rectangle<float> (kLeft, 0.0f, kWidth, kHeight), juce::Justification::centredLeft, true);

    juce::Path arrow;
    arrow.startNewSubPath (arrowX, midY);
    arrow.lineTo (arrowX + kArrowWidth, midY);
    // The head is a separate open stroke, from 3 units behind and above the tip, through the tip,
    // to 3 behind and below.
    arrow.startNewSubPath (arrowX + kArrowWidth - kHead, midY - kHead);
    arrow.lineTo (arrowX + kArrowWidth, midY);
    arrow.lineTo (arrowX + kArrowWidth - kHead, midY + kHead);
    g.strokePath (arrow, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float nameX = arrowX + kArrowWidth + kGap + font.getStringWidthFloat (" ");
    // The name's box ends where the caption's does, at 570, so a long name is shortened with an
    // ellipsis instead of running on.
    g.drawText (layoutName (numOutputChannels), juce::Rectangle<float> (nameX, 0.0f, kLeft + kWidth - nameX, kHeight),
                juce::Justification::centredLeft, true);
}

// Draws from back to front and leaves its transform on the context, so a caller has to save and
// restore the state around it.
void EditorBackdrop::paintBackground (juce::Graphics& g, int numOutputChannels, juce::Rectangle<int> lfeBox) const
{
    const auto& theme = darkTheme;
    g.fillAll (theme.bg);
    // From here on all positions are in design units.
    g.addTransform (juce::AffineTransform::scale (HalcyraAudioProcessorEditor::kScale));
    g.drawImageAt (makeBackgroundTexture(), 0, 0);

    g.setColour (juce::Colours::white);
    g.setFont (boldFont (15.0f));
    g.drawText ("Orvane Upmix", juce::Rectangle<float> (14, 0, 90, 40), juce::Justification::centredLeft, true);

    drawLayoutCaption (g, numOutputChannels);

    // The cards span 40 to 492 and 498 to 594, which leaves a gap of 6 between them, equal to
    // their side margin.
    drawCard (g, 40.0f, 452.0f);
    drawCard (g, 498.0f, 96.0f);

    g.setColour (theme.muted);
    g.setFont (plainFont (11.5f));
    const auto box = lfeBox.toFloat();
    // The label ends 6 units left of the box: for a box at 540 it covers 506 to 534.
    g.drawText ("LFE", juce::Rectangle<float> (box.getX() - 34.0f, box.getY(), 28.0f, box.getHeight()),
                juce::Justification::centredRight, true);

    // Draws in the colour and font current at the call, which is why white is set again after the
    // coloured dot.
    const auto caption = [&g] (const char* text, float x)
    {
        g.drawText (text, juce::Rectangle<float> (x, 510.0f, 85.0f, 20.0f), juce::Justification::centredLeft, true);
    };
    g.setColour (juce::Colours::white);
    g.setFont (boldFont (12.5f));
    caption ("Divergence", 24.0f);
    caption ("Tilt", 125.0f);
    caption ("Height", 226.0f);
    caption ("Ambiance", 327.0f);
    g.setColour (r4::lfe);
    g.fillEllipse (428.0f, 516.0f, 8.0f, 8.0f);
    g.setColour (juce::Colours::white);
    caption ("LFE", 442.0f);
    caption ("Cutoff", 529.0f);
    caption ("Output", 630.0f);

    g.setColour (juce::Colour (0x0fffffff));
    g.fillRect (juce::Rectangle<float> (420.0f, 514.0f, 1.0f, 64.0f));
    g.fillRect (juce::Rectangle<float> (622.0f, 514.0f, 1.0f, 64.0f));
}

void EditorBackdrop::drawCard (juce::Graphics& g, float top, float height) const
{
    constexpr float kLeft = 6.0f;
    constexpr float kCardWidth = HalcyraAudioProcessorEditor::kDesignWidth - 2.0f * kLeft;
    constexpr float kCorner = 14.0f;

    const juce::Rectangle<float> card (kLeft, top, kCardWidth, height);
    // About 62% opaque (0x9e of 0xff), so the grain shows through; the texture must already be
    // there.
    g.setColour (juce::Colour (0x9e26262a));
    g.fillRoundedRectangle (card, kCorner);
    drawCardRim (g, card, kCorner);
}
} // namespace orvane
