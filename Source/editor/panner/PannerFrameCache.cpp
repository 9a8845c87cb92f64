// SPDX-License-Identifier: GPL-3.0-or-later
#include "PannerFrameCache.h"

#include "PannerComponent.h"

namespace orvane
{
// Paints the window up to the panner's overlay from pictures kept between paints. A changed key
// rebuilds the chain from the ground up, a changed spectral view stamp restarts it at the field,
// and changed arcs restart it at the arcs. A step that runs forces the ones after it, because the
// later pictures begin as copies of the earlier. The comparison here decides the first case, so a
// new input to the ground has to join both the key and this test.
bool PannerFrameCache::Key::operator== (const Key& other) const noexcept
{
    return look == other.look && window == other.window && pannerBounds == other.pannerBounds &&
           pannerTransform == other.pannerTransform && draggingOff == other.draggingOff &&
           pixelScale == other.pixelScale;
}

// Keeps the order paintUnderPanner draws in: the panner's position, then its transform, then the
// pixel scale. With the panner at (40, 20), no transform and a scale of 2, its point (10, 5) goes
// to (50, 25) and then to pixel (100, 50).
juce::AffineTransform PannerFrameCache::Key::toPixels() const
{
    return juce::AffineTransform::translation (pannerBounds.getPosition().toFloat())
        .followedBy (pannerTransform)
        .scaled (pixelScale);
}

void PannerFrameCache::reset()
{
    ground = field = fieldWithArcs = shown = {};
    arcs.forget();
    dots.reset();
}

void PannerFrameCache::paint (juce::Graphics& g, const EditorBackdrop& backdrop, const EditorBackdrop::Look& look,
                              PannerComponent& panner)
{
    const auto* window = panner.getParentComponent();
    jassert (window != nullptr);

    const Key now { look,
                    window != nullptr ? window->getLocalBounds() : panner.getBounds(),
                    panner.getBounds(),
                    panner.getTransform(),
                    panner.isDraggingOffSource(),
                    g.getInternalContext().getPhysicalPixelScaleFactor() };
    const bool fresh = !field.isValid() || !(now == key);
    if (fresh)
    {
        reset();
        key = now;
        drawGround (backdrop, panner);
    }
    const bool viewChanged = fresh || spectralViewStamp != panner.spectralViewStamp();
    if (viewChanged)
        drawSteeringView (panner);

    const auto toPixels = key.toPixels();
    // The update stands first because || can skip its right side: swapped, a changed view would
    // redraw the arcs without bringing them up to date.
    if (arcs.update (panner, toPixels) || viewChanged)
        drawArcs();
    dots.draw (shown, fieldWithArcs, field, arcs, panner.goniometer, panner.geometry().getCentre(), toPixels);
    show (g, panner);
}

void PannerFrameCache::drawGround (const EditorBackdrop& backdrop, PannerComponent& panner)
{
    // Software images, whatever the platform's native kind: the pixel writers need 3-byte RGB.
    const auto picture = [this]
    {
        return juce::Image (juce::Image::RGB, juce::roundToInt ((float) key.window.getWidth() * key.pixelScale),
                            juce::roundToInt ((float) key.window.getHeight() * key.pixelScale), false,
                            juce::SoftwareImageType());
    };
    // The pictures start uncleared. The last three get their pixels from copies later in the same
    // paint, since a fresh key also sets viewChanged.
    ground = picture();
    field = picture();
    fieldWithArcs = picture();
    shown = picture();

    juce::Graphics g (ground);
    g.addTransform (juce::AffineTransform::scale (key.pixelScale));
    backdrop.paint (g, key.look);
    paintUnderPanner (g, [&panner] (juce::Graphics& inPanner) { panner.paintField (inPanner); });
}

void PannerFrameCache::drawSteeringView (PannerComponent& panner)
{
    spectralViewStamp = panner.spectralViewStamp();
    {
        const juce::Image::BitmapData groundPixels (ground, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData fieldPixels (field, juce::Image::BitmapData::readWrite);
        copyPixels (fieldPixels, groundPixels, ground.getBounds());
    }
    juce::Graphics g (field);
    g.addTransform (juce::AffineTransform::scale (key.pixelScale));
    paintUnderPanner (g, [&panner] (juce::Graphics& inPanner) { panner.paintSteeringView (inPanner); });
}

void PannerFrameCache::paintUnderPanner (juce::Graphics& g, const std::function<void (juce::Graphics&)>& paint) const
{
    // Exactly as the window would draw it as part of the panner: under the panner's
    // transform, clipped to its bounds, from its origin.
    g.addTransform (key.pannerTransform);
    if (g.reduceClipRegion (key.pannerBounds))
    {
        g.setOrigin (key.pannerBounds.getPosition());
        paint (g);
    }
}

void PannerFrameCache::drawArcs()
{
    const juce::Image::BitmapData fieldPixels (field, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData withArcs (fieldWithArcs, juce::Image::BitmapData::readWrite);
    juce::Image::BitmapData shownPixels (shown, juce::Image::BitmapData::readWrite);
    copyPixels (withArcs, fieldPixels, field.getBounds());
    arcs.blend (withArcs, field.getBounds());
    copyPixels (shownPixels, withArcs, field.getBounds());
    // The copy above wiped the dots from shown, so what was remembered of them no longer matches
    // the picture.
    dots.forget();
}

void PannerFrameCache::show (juce::Graphics& g, const PannerComponent& panner) const
{
    // At whole device pixels, so that the renderer copies instead of resampling.
    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / key.pixelScale));
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    // The renderer clips an image to every part of a repaint, which for the whole window costs
    // more than the copy; the parts a panner tick asked for are copied one by one instead.
    const auto toPixels = key.toPixels();
    for (const auto& area : panner.getTickRepaints())
    {
        // Rounded outwards with a pixel to spare, then cut to the picture. At a scale of 1.5 and
        // no offset, 11 to 21 becomes 16.5 to 31.5, then 16 to 32, then 15 to 33.
        const auto piece =
            area.toFloat().transformedBy (toPixels).getSmallestIntegerContainer().expanded (1).getIntersection (
                shown.getBounds());
        if (piece.isEmpty() || !g.clipRegionIntersects (piece))
            continue;

        g.drawImageAt (shown.getClippedImage (piece), piece.getX(), piece.getY());
        // Taking the piece out of the clip keeps overlapping areas from being copied twice and
        // leaves the last draw just what no piece covered.
        g.excludeClipRegion (piece);
    }

    if (!g.isClipEmpty())
        g.drawImageAt (shown, 0, 0);
}
} // namespace orvane
