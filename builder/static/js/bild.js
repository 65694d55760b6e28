// The preview image travels inside the course file and the runner's course list, so it is
// scaled down to a card's width before it is stored. Photos stay JPEG (far smaller), anything
// that may be transparent becomes PNG.
const MAX_BREITE = 640;

export async function vorschaubild_aus_datei(datei) {
  const url = URL.createObjectURL(datei);
  try {
    const bild = new Image();
    bild.src = url;
    await bild.decode();
    const faktor = Math.min(1, MAX_BREITE / bild.naturalWidth);
    const leinwand = document.createElement("canvas");
    leinwand.width = Math.max(1, Math.round(bild.naturalWidth * faktor));
    leinwand.height = Math.max(1, Math.round(bild.naturalHeight * faktor));
    const ctx = leinwand.getContext("2d");
    ctx.imageSmoothingQuality = "high";
    ctx.drawImage(bild, 0, 0, leinwand.width, leinwand.height);
    return datei.type === "image/jpeg" ? leinwand.toDataURL("image/jpeg", 0.85) : leinwand.toDataURL("image/png");
  } finally {
    URL.revokeObjectURL(url);
  }
}
