// The product mark and the "Brellwick" wordmark, drawn as small vectors so
// they stay sharp at any display scale.

/** 38-pixel square mark: a white record sheet with two ruled lines on an amber tile. */
export function ProductMark() {
  return (
    <svg className="orv-mark" width="38" height="38" viewBox="0 0 38 38" aria-hidden="true" focusable="false">
      <rect className="orv-mark-tile" x="0" y="0" width="38" height="38" rx="8" />
      <path className="orv-mark-sheet" d="M10 6h13l6 6v20a1 1 0 0 1-1 1H10a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1z" />
      <path className="orv-mark-fold" d="M23 6v6h6z" />
      <rect className="orv-mark-stripe" x="12" y="17" width="14" height="3" rx="1" />
      <rect className="orv-mark-stripe" x="12" y="24" width="10" height="3" rx="1" />
    </svg>
  );
}

/**
 * The brand word, 29 pixels high, stretched to a fixed width so no font can
 * clip it. The word has no descenders, so its baseline is the bottom edge and
 * lines up with "Tessary" beside it.
 */
export function Wordmark() {
  return (
    <svg className="orv-wordmark" width="150" height="29" viewBox="0 0 150 29" role="img" aria-label="Brellwick">
      <text x="0" y="29" textLength="149" lengthAdjust="spacingAndGlyphs">
        Brellwick
      </text>
    </svg>
  );
}
