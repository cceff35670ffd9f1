// What the shell hands each page, page by page. A page never changes the
// audit year; the peer-review packet keeps its own year range.
import type { DataClient } from '../client/data-client';
import type { ThemePreference } from '../client/conventions/value-sets';
import type { PageId } from './pages';

export interface ClientPageProps {
  client: DataClient;
}

export interface YearPageProps extends ClientPageProps {
  auditYear: number;
}

export interface HomePageProps extends YearPageProps {
  navigate: (page: PageId) => void;
}

export interface SettingsPageProps extends ClientPageProps {
  themePreference: ThemePreference;
  onThemePreferenceChange: (preference: ThemePreference) => void;
}

export type GuidePageProps = Record<string, never>;

export interface PagePropsById {
  home: HomePageProps;
  engagements: YearPageProps;
  independence: YearPageProps;
  findings: YearPageProps;
  quality: ClientPageProps;
  policies: ClientPageProps;
  plan: YearPageProps;
  committee: YearPageProps;
  staff: YearPageProps;
  monitoring: ClientPageProps;
  evaluation: YearPageProps;
  packet: ClientPageProps;
  guide: GuidePageProps;
  settings: SettingsPageProps;
}

/** Everything the shell holds that some page receives. */
export interface ShellValues {
  client: DataClient;
  auditYear: number;
  navigate: (page: PageId) => void;
  themePreference: ThemePreference;
  onThemePreferenceChange: (preference: ThemePreference) => void;
}

const clientOnly = ({ client }: ShellValues): ClientPageProps => ({ client });
const withYear = ({ client, auditYear }: ShellValues): YearPageProps => ({ client, auditYear });

/** Each page gets exactly its own share of the shell's values. */
export const pagePropsFor: { [P in PageId]: (values: ShellValues) => PagePropsById[P] } = {
  home: ({ client, auditYear, navigate }) => ({ client, auditYear, navigate }),
  engagements: withYear,
  independence: withYear,
  findings: withYear,
  quality: clientOnly,
  policies: clientOnly,
  plan: withYear,
  committee: withYear,
  staff: withYear,
  monitoring: clientOnly,
  evaluation: withYear,
  packet: clientOnly,
  guide: () => ({}),
  settings: ({ client, themePreference, onThemePreferenceChange }) => ({
    client,
    themePreference,
    onThemePreferenceChange,
  }),
};
