/*
 * Builds scene graph nodes that start without vertices and are filled later through setVertices().
 * The flat, textured and coloured kinds differ only in vertex layout and material, and share
 * addTriangles(). The setters cast the material unchecked, so each must get a node from the
 * matching add function. They mark what they change as dirty, without which the renderer would
 * keep showing the old state.
 */
#include "plot/nodes.h"

#include <QSGFlatColorMaterial>
#include <QSGTextureMaterial>
#include <QSGVertexColorMaterial>

namespace vela {

QSGGeometryNode *addTriangles(QSGNode *parent, const QSGGeometry::AttributeSet &attributes, std::unique_ptr<QSGMaterial> material)
{
    auto node = std::make_unique<QSGGeometryNode>();
    auto geometry = std::make_unique<QSGGeometry>(attributes, 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry.release());
    // The node takes over the released geometry, and below the material, only through these flags;
    // without them neither would be deleted with it.
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(material.release());
    node->setFlag(QSGNode::OwnsMaterial);
    node->setFlag(QSGNode::OwnedByParent);
    parent->appendChildNode(node.get());
    return node.release();
}

QSGGeometryNode *addFlat(QSGNode *parent, const QColor &color)
{
    auto material = std::make_unique<QSGFlatColorMaterial>();
    material->setColor(color);
    return addTriangles(parent, QSGGeometry::defaultAttributes_Point2D(), std::move(material));
}

QSGGeometryNode *addTextured(QSGNode *parent, QSGTexture *texture)
{
    auto material = std::make_unique<QSGTextureMaterial>();
    material->setTexture(texture);
    material->setFiltering(QSGTexture::Nearest);
    // Without blending, transparent texels would hide what lies beneath.
    material->setFlag(QSGMaterial::Blending);
    return addTriangles(parent, QSGGeometry::defaultAttributes_TexturedPoint2D(), std::move(material));
}

QSGGeometryNode *addColored(QSGNode *parent)
{
    return addTriangles(parent, QSGGeometry::defaultAttributes_ColoredPoint2D(), std::make_unique<QSGVertexColorMaterial>());
}

void setColor(QSGGeometryNode *node, const QColor &color)
{
    auto *material = static_cast<QSGFlatColorMaterial *>(node->material());
    // An unchanged colour leaves the material clean and spares the renderer work.
    if (material->color() != color) {
        material->setColor(color);
        node->markDirty(QSGNode::DirtyMaterial);
    }
}

void setTexture(QSGGeometryNode *node, QSGTexture *texture)
{
    static_cast<QSGTextureMaterial *>(node->material())->setTexture(texture);
    node->markDirty(QSGNode::DirtyMaterial);
}

void setTexturedRect(QSGGeometryNode *node, const QRectF &rect, const QRectF &texture)
{
    const float left = float(rect.left()), right = float(rect.right()), top = float(rect.top()), bottom = float(rect.bottom());
    const float u0 = float(texture.left()), u1 = float(texture.right()), v0 = float(texture.top()), v1 = float(texture.bottom());
    // Two triangles share the diagonal from bottom left to top right. A texture rectangle with
    // left 1 and width -1 gives u0 = 1 and u1 = 0, which mirrors the image without moving the
    // corners.
    const QSGGeometry::TexturedPoint2D corners[] = {
        {left, top, u0, v0}, {left, bottom, u0, v1}, {right, top, u1, v0}, {left, bottom, u0, v1}, {right, bottom, u1, v1}, {right, top, u1, v0},
    };
    setVertices(node, corners, 6);
}

} // namespace vela
