export const PREVIEW_BANNER_TEXT = 'Browser preview \u2014 sample data only; nothing you enter here is saved.';

export function networkBannerText(path: string): string {
  return (
    "Your Windows profile stores this app's data on a network location (" +
    path +
    ") \u2014 the database can be corrupted there. Ask IT to exclude this app's data folder from folder redirection before entering records."
  );
}

export function PreviewBanner() {
  return (
    <div className="orv-banner orv-banner-preview" role="status">
      {PREVIEW_BANNER_TEXT}
    </div>
  );
}

/** Cannot be dismissed: the risk lasts as long as the folder stays redirected. */
export function NetworkShareBanner({ path }: { path: string }) {
  return (
    <div className="orv-banner orv-banner-network" role="alert">
      {networkBannerText(path)}
    </div>
  );
}
