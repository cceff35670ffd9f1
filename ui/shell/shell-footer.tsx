import { appConfig } from '../app-config';

function displayAddress(url: string): string {
  try {
    return new URL(url).host;
  } catch {
    return url;
  }
}

export function ShellFooter() {
  return (
    <footer className="orv-footer">
      Brellwick
      {' \u00b7 '}
      <a href={appConfig.websiteUrl} target="_blank" rel="noreferrer">
        {displayAddress(appConfig.websiteUrl)}
      </a>
      {' \u00b7 '}
      <a href={`mailto:${appConfig.supportEmail}`} target="_blank" rel="noreferrer">{appConfig.supportEmail}</a>
    </footer>
  );
}
